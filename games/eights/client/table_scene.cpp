/*
 * Turns the table model into card sprites that glide to their places. Sync asks Layout for the
 * cards that should be on the table, matches them by key with the sprites already there, moves the
 * matches, creates the missing ones where StartOf says and ends the rest. Step then advances the
 * objects and lets go of the old discard top once the new one has landed. Both work on sprites_
 * and under_, and Lift does nothing visible until a first Sync has stored the model.
 */
#include "table_scene.h"

#include <algorithm>

#include "table_layout.h"

namespace eights::client {
namespace {

constexpr int kEmoteSteps = 150;  // about two and a half seconds
// Cards dealt together leave one after another: the first waits 0 steps, the second 2, the third
// 4.
constexpr int kDealStepsApart = 2;

}  // namespace

TableScene::TableScene(Painter& painter, DrawnTable& table) : painter_(painter), table_(table) {
    backdrop_ = new Backdrop(painter);
    tableObject_ = new TableObject(table);
    suitShown_ = new SuitSign(painter, 0, layout::SuitShownRect());
    banner_ = new TextBox(painter, layout::BannerRect(), RGB(236, 226, 190));
    AddObject(backdrop_);
    AddObject(tableObject_);
    AddObject(suitShown_);
    // The signs are pushed in suit order, and the pointer marks below in seat order, because later
    // calls index both vectors directly by suit or seat.
    for (Suit suit = 0; suit < kSuits; ++suit) {
        suitChoices_.push_back(new SuitSign(painter, suit, layout::SuitChoiceRect(suit)));
        AddObject(suitChoices_.back());
    }
    AddObject(banner_);
    for (int seat = 0; seat < kSeats; ++seat) {
        pointers_.push_back(new PointerMark(painter, seat));
        AddObject(pointers_.back());
    }
}

TableScene::~TableScene() {
    // The scene deletes the objects that end in an update pass: end them all.
    for (auto it = GetEnumerator(); it != GetEnumeratorEnd(); ++it) (*it)->SetAlive(false);
    OnUpdate(0);
}

// Keys decide which sprites survive a change. An own card is keyed by its name, so it keeps its
// sprite when its index shifts. Another player's cards are keyed by place and index, so a hand
// going from 5 to 4 loses only index 4 and the others close up.
std::vector<TableScene::Wanted> TableScene::Layout(const TableModel& model) const {
    std::vector<Wanted> out;
    const SeenCards& seen = model.Cards();
    if (!model.Seated() || seen.number == 0) return out;
    const int me = model.MySeat();
    const int own = static_cast<int>(seen.cards.size());
    for (int i = 0; i < own; ++i)
        out.push_back({"own:" + CardName(seen.cards[i]), seen.cards[i],
                       layout::CardRect(0, i, own, i == lifted_)});
    for (int seat = 0; seat < kSeats; ++seat) {
        if (seat == me) continue;
        const int place = layout::PlaceOf(seat, me);
        for (int i = 0; i < seen.counts[seat]; ++i)
            out.push_back({"seat" + std::to_string(place) + ":" + std::to_string(i), kNoCard,
                           layout::CardRect(place, i, seen.counts[seat])});
    }
    if (seen.stock > 0) out.push_back({"stock", kNoCard, layout::StockRect()});
    if (IsCard(seen.top))
        out.push_back({"top:" + CardName(seen.top), seen.top, layout::DiscardRect()});
    return out;
}

// Gives the rectangle where a new sprite begins. On a deal or a move it is the stock, except for
// the stock itself and for a top card outside a deal; returning wanted.rect makes the card appear
// in place.
RECT TableScene::StartOf(const Wanted& wanted, const TableModel& model, Change change) const {
    if (change == Change::kDeal || wanted.key.rfind("top:", 0) != 0) {
        const bool fromStock = change == Change::kDeal || change == Change::kMove;
        return fromStock && wanted.key != "stock" ? layout::StockRect() : wanted.rect;
    }
    // A new top card comes from the hand that played it.
    const protocol::MoveReport& move = model.LastMove();
    if (change != Change::kMove || move.kind != MoveKind::kPlay) return wanted.rect;
    // The played card's old sprite is still in sprites_ here, because Sync calls this before it
    // replaces the map.
    if (move.seat == model.MySeat()) {
        const auto own = sprites_.find("own:" + CardName(move.card));
        if (own != sprites_.end()) return own->second->GetRect();
    }
    // The count is taken as what the hand holds after the play: with 4 left, the card starts from
    // slot 4 of a row of 5, the end of the hand as it was.
    const int place = layout::PlaceOf(move.seat, model.MySeat());
    const int count = move.counts[move.seat];
    return layout::CardRect(place, count, count + 1);
}

void TableScene::Sync(const TableModel& model, Change change) {
    model_ = &model;
    // Sprites of the last hand must not be matched with the new one, or a card held in both would
    // slide over instead of being dealt. The under_ pointer is dropped too, since the scene
    // deletes that sprite.
    if (change == Change::kDeal || change == Change::kUnseated) {
        for (auto& [key, sprite] : sprites_) sprite->SetAlive(false);
        sprites_.clear();
        if (under_) under_->SetAlive(false), under_ = nullptr;
        lifted_ = -1;
        choosing_ = false;
    }
    const SeenCards& seen = model.Cards();
    table_.SetView(model.MySeat(), seen.inPlay ? seen.turn : -1);
    tableObject_->Refresh();
    // Must come before Layout, which raises the card at lifted_.
    if (lifted_ >= static_cast<int>(seen.cards.size()) || !model.MyTurn()) lifted_ = -1;
    if (!model.MyTurn()) ShowSuitChoice(false);

    // [docs:scene-sync]
    const std::vector<Wanted> wanted = Layout(model);
    // Matched sprites move from sprites_ to kept, so whatever is left in sprites_ after the loop
    // no longer belongs on the table.
    std::map<std::string, CardSprite*> kept;
    int dealt = 0;
    for (const Wanted& w : wanted) {
        const auto found = sprites_.find(w.key);
        if (found != sprites_.end()) {
            found->second->MoveTo(w.rect);
            kept.insert(*found);
            sprites_.erase(found);
            continue;
        }
        // A nonzero rfind means the key does not start with "top:", so the stock and the top card
        // neither wait nor use up a turn in the dealing order.
        const int delay = change == Change::kDeal && w.key != "stock" && w.key.rfind("top:", 0)
                              ? kDealStepsApart * dealt++
                              : 0;
        auto* sprite = new CardSprite(painter_, w.card, StartOf(w, model, change), w.rect, delay);
        AddObject(sprite);
        kept.emplace(w.key, sprite);
    }
    // [docs-end:scene-sync]
    for (auto& [key, sprite] : sprites_) {
        // Only one old top is held. If another play arrives before the first has landed, the top
        // in between ends at once and the older one stays underneath.
        if (key.rfind("top:", 0) == 0 && !under_) {
            under_ = sprite;  // stays under the new top until it lands
            continue;
        }
        sprite->SetAlive(false);
    }
    sprites_ = std::move(kept);
    const auto top = std::find_if(sprites_.begin(), sprites_.end(),
                                  [](const auto& s) { return s.first.rfind("top:", 0) == 0; });
    if (top != sprites_.end()) BringToTop(top->second);
    suitShown_->Show(seen.inPlay && IsSuit(seen.suit), seen.suit);
    Raise();
}

// The order matters: each call goes above the one before, so the pointers end up highest. Sync
// calls this last because it has just raised the top card.
void TableScene::Raise() {
    BringToTop(suitShown_);
    for (SuitSign* sign : suitChoices_) BringToTop(sign);
    BringToTop(banner_);
    for (PointerMark* mark : pointers_) BringToTop(mark);
}

// Goes through a full Sync so the cards glide to their new places; Sync resets the index to -1 if
// it is out of range or it is not the player's turn.
void TableScene::Lift(int index) {
    lifted_ = index;
    if (model_) Sync(*model_, Change::kNothing);
}

void TableScene::ShowSuitChoice(bool shown) {
    choosing_ = shown;
    for (Suit suit = 0; suit < kSuits; ++suit) suitChoices_[suit]->Show(shown, suit);
}

void TableScene::ShowEmote(int place, const std::wstring& text) {
    auto* bubble =
        new TextBox(painter_, layout::BubbleRect(place), RGB(255, 255, 255), kEmoteSteps);
    bubble->SetText(text);
    AddObject(bubble);
    Raise();
}

void TableScene::ShowPointer(int seat, int x, int y) {
    if (seat >= 0 && seat < kSeats) pointers_[seat]->Place(x, y);
}

void TableScene::Step(UINT frame) {
    OnUpdate(frame);
    const auto top = std::find_if(sprites_.begin(), sprites_.end(),
                                  [](const auto& s) { return s.first.rfind("top:", 0) == 0; });
    // The check follows OnUpdate so that it sees this step's positions. With no top card left
    // there is nothing to wait for, and the old one goes as well.
    if (under_ && (top == sprites_.end() || top->second->Settled())) {
        under_->SetAlive(false);  // the new top has landed on it
        under_ = nullptr;
    }
}

// True for an empty table; bubbles, pointers and the old top underneath do not count.
bool TableScene::Settled() const {
    return std::all_of(sprites_.begin(), sprites_.end(),
                       [](const auto& s) { return s.second->Settled(); });
}

void TableScene::Refresh() {
    backdrop_->Refresh();
    tableObject_->Refresh();
}

}  // namespace eights::client
