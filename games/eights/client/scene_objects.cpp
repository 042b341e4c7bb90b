/*
 * Draws the pieces of the table scene and moves them step by step. A change asked for from outside
 * marks the object, and its next OnUpdate turns the mark into a redraw request and, for cards and
 * pointers, a new position; OnDraw then paints with the shared Painter's art and font. Delays,
 * glides and lifetimes are counted in update steps, so how long they last in real time depends on
 * how often the scene steps.
 */
#include "scene_objects.h"

#include <platform/gdi/gdi.h>

#include "table_layout.h"

namespace eights::client {
namespace {

constexpr COLORREF kFelt = RGB(16, 58, 34);
constexpr COLORREF kPlate = RGB(250, 242, 214);
constexpr COLORREF kPlateOnTurn = RGB(255, 208, 72);
constexpr COLORREF kInk = RGB(30, 26, 20);

// Puts the font, background mode and text colour back afterwards, because the same device context
// goes on to other drawing.
void DrawLine(CDC* dc, CFont& font, const std::wstring& text, RECT rect, COLORREF ink,
              UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER) {
    CFont* old = dc->SelectObject(&font);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldInk = dc->SetTextColor(ink);
    dc->DrawText(text.c_str(), static_cast<int>(text.size()), &rect, format);
    dc->SetTextColor(oldInk);
    dc->SetBkMode(mode);
    dc->SelectObject(old);
}

}  // namespace

// --- Backdrop ---

Backdrop::Backdrop(Painter& painter) : painter_(painter) {
    RECT all{0, 0, layout::kWidth, layout::kHeight};
    SetRect(&all);
}

void Backdrop::OnDraw(CDC* dc, CDC* scratch) {
    dc->FillSolidRect(&GetRect(), kFelt);
    CBitmapEx& table = painter_.art.table;
    table.DrawTransparent(dc, (layout::kWidth - table.GetWidth()) / 2,
                          (layout::kHeight - table.GetHeight()) / 2 - 10, kArtKey, scratch);
}

// --- CardSprite ---

CardSprite::CardSprite(Painter& painter, Card card, const RECT& from, const RECT& to, int delay)
    : painter_(painter), card_(card), from_(from), to_(to), delay_(delay), stepsLeft_(kGlideSteps) {
    // Even a card whose start and target coincide is unsettled until its delay and 12 glide steps
    // have run: with a delay of 5 it settles on update 17.
    SetRect(&from_);
}

// A new target starts a full glide from wherever the card is now, even in mid-flight. Asking again
// for the same target must change nothing, or repeated calls would keep restarting the glide.
void CardSprite::MoveTo(const RECT& to) {
    if (to.left == to_.left && to.top == to_.top) return;
    from_ = GetRect();
    to_ = to;
    stepsLeft_ = kGlideSteps;
}

// [docs:card-sprite]
void CardSprite::OnUpdate(UINT) {
    // Asked before the step is counted, so the step that lands the card is still painted although
    // Settled() is true after it.
    SetRedraw(!Settled() || !IsAlive());  // a card taken away is wiped where it lay
    if (delay_ > 0) {
        --delay_;
        return;
    }
    if (stepsLeft_ == 0) return;
    --stepsLeft_;
    const CRect& at = GetRect();
    // Each step covers its share of what is left, so the glide ends exactly on the target.
    const int dx = (to_.left - at.left) / (stepsLeft_ + 1);
    // Dividing what is left carries the rounding forward: a card 100 pixels away moves 8 pixels in
    // each of eight steps, then 9 in each of four.
    const int dy = (to_.top - at.top) / (stepsLeft_ + 1);
    if (stepsLeft_ == 0) {
        SetPosition(to_.left, to_.top);
    } else {
        Move(dx, dy);
    }
}

void CardSprite::OnDraw(CDC* dc, CDC* scratch) {
    const int frame = IsCard(card_) ? CardFrame(card_) : kBackFrame;
    painter_.art.cards.DrawFrameTransparent(dc, GetRect().left, GetRect().top, frame, kArtKey,
                                            scratch);
}
// [docs-end:card-sprite]

// --- DrawnTable ---

void DrawnTable::OnDraw(CDC* dc, CDC*) {
    for (int seat = 0; seat < kSeats; ++seat) {
        const CPlayer* player = GetPlayer(static_cast<BYTE>(seat));
        const RECT plate = layout::PlateRect(layout::PlaceOf(seat, mySeat_));
        if (!player) {
            DrawLine(dc, painter_.font, L"(free seat)", plate, RGB(190, 210, 190));
            continue;
        }
        dc->FillSolidRect(&plate, seat == turn_ ? kPlateOnTurn : kPlate);
        // The plate reads like "Ann (you)  12 pts  5 cards" during a hand and "Ann (you)  12 pts
        // ready" between hands.
        std::wstring text(player->m_strText1.GetString());
        if (seat == mySeat_) text += L" (you)";
        if (player->m_byData1 & protocol::kSeatServerPlays) text += L" [server]";
        text += L"  " + std::to_wstring(player->m_nData1) + L" pts";
        if (IsPlaying()) text += L"  " + std::to_wstring(player->m_nData2) + L" cards";
        if (!IsPlaying() && (player->m_byData1 & protocol::kSeatReady)) text += L"  ready";
        DrawLine(dc, painter_.font, text, plate, kInk);
    }
}

TableObject::TableObject(DrawnTable& table) : table_(table) {
    RECT all{0, 0, layout::kWidth, layout::kHeight};
    SetRect(&all);
}

// --- SuitSign ---

SuitSign::SuitSign(Painter& painter, Suit suit, const RECT& rect) : painter_(painter), suit_(suit) {
    SetRect(const_cast<RECT*>(&rect));
    // Has to match shown_, which starts false: Show(false, ...) with the same suit returns early
    // and would not hide it.
    SetVisible(false);
}

void SuitSign::Show(bool shown, Suit suit) {
    if (shown == shown_ && suit == suit_) return;
    shown_ = shown;
    suit_ = suit;
    SetVisible(shown);
    dirty_ = true;
}

void SuitSign::OnDraw(CDC* dc, CDC* scratch) {
    // The suit's value is also the frame number, so a value that is no suit has no picture to
    // draw.
    if (IsSuit(suit_))
        painter_.art.suits.DrawFrameTransparent(dc, GetRect().left, GetRect().top, suit_, kArtKey,
                                                scratch);
}

// --- TextBox ---

TextBox::TextBox(Painter& painter, const RECT& rect, COLORREF back, int lifeSteps)
    : painter_(painter), back_(back), lifeSteps_(lifeSteps) {
    SetRect(const_cast<RECT*>(&rect));
}

void TextBox::SetText(const std::wstring& text) {
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
}

void TextBox::OnUpdate(UINT) {
    SetRedraw(dirty_);
    dirty_ = false;
    // A box made with 3 goes on its third update, with a last redraw to wipe it. One made with 0
    // never enters this branch and stays.
    if (lifeSteps_ > 0 && --lifeSteps_ == 0) {
        SetRedraw(true);
        SetAlive(false);
    }
}

void TextBox::OnDraw(CDC* dc, CDC*) {
    if (text_.empty()) return;
    dc->FillSolidRect(&GetRect(), back_);
    DrawLine(dc, painter_.font, text_, GetRect(), kInk);
}

// --- PointerMark ---

PointerMark::PointerMark(Painter& painter, int seat) : painter_(painter), seat_(seat) {
    RECT none{0, 0, 16, 16};
    SetRect(&none);
    SetVisible(false);
}

// Several positions between two passes leave just the last one to be shown.
void PointerMark::Place(int x, int y) {
    pending_ = POINT{x, y};
    dirty_ = true;
}

void PointerMark::OnUpdate(UINT) {
    SetRedraw(dirty_);
    dirty_ = false;
    if (pending_) {
        // Moved here, in the pass, so that the scene repaints where it was as well.
        SetPosition(pending_->x, pending_->y);
        SetVisible(true);
        shownFor_ = kShownSteps;
        pending_.reset();
    }
    // The pass that places the mark already counts as one, so without news it hides on the 120th
    // pass; each new position starts the count again.
    if (shownFor_ > 0 && --shownFor_ == 0) {
        SetVisible(false);
        SetRedraw(true);
    }
}

void PointerMark::OnDraw(CDC* dc, CDC* scratch) {
    painter_.art.marks.DrawFrameTransparent(dc, GetRect().left, GetRect().top, seat_, kArtKey,
                                            scratch);
}

}  // namespace eights::client
