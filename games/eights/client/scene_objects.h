#pragma once
// What the window's scene is made of: the table and its felt, the cards (which glide to where
// the model puts them), the seats' plates (the table itself, a CGTable that draws its seats),
// the suit to follow, the suits to name for an 8, the line of news, emote bubbles and the
// other players' pointers. Each is a CGameObject; the scene (table_scene.h) owns and places
// them.
#include <optional>
#include <string>

#include <corvaneui/scene/CGameObject.h>
#include <platform/afx/afx_gdi.h>

#include "art.h"
#include "table_model.h"

namespace eights::client {

// What the objects draw with; owned by the window, outliving the scene.
struct Painter {
    Art& art;
    CFont& font;
};

// The felt and the table: the whole window, drawn wherever the scene repaints.
class Backdrop final : public CGameObject {
public:
    explicit Backdrop(Painter& painter);
    void OnUpdate(UINT step) override {
        SetRedraw(step <= 1 || dirty_);
        dirty_ = false;
    }
    void OnDraw(CDC* dc, CDC* scratch) override;
    void OnDestroy() override {}
    // Repaints the whole window at the next step.
    void Refresh() { dirty_ = true; }

private:
    Painter& painter_;
    bool dirty_ = true;
};

// A card, face up or its back, that glides to its target in a few steps after an optional
// delay (a deal sends the cards out one by one).
class CardSprite final : public CGameObject {
public:
    CardSprite(Painter& painter, Card card, const RECT& from, const RECT& to, int delay = 0);
    void OnUpdate(UINT step) override;
    void OnDraw(CDC* dc, CDC* scratch) override;
    void OnDestroy() override {}
    void MoveTo(const RECT& to);
    bool Settled() const { return stepsLeft_ == 0 && delay_ == 0; }
    Card Face() const { return card_; }
    const RECT& Target() const { return to_; }

    static constexpr int kGlideSteps = 12;

private:
    Painter& painter_;
    Card card_;  // kNoCard: the back
    RECT from_, to_;
    int delay_;
    int stepsLeft_;
};

// The table: its seats' plates (name, match total, cards held, whose turn it is, whether the
// server plays the seat) around the felt. It is the model's CGTable, so it draws what the
// model's records hold.
class DrawnTable final : public SeatsTable {
public:
    explicit DrawnTable(Painter& painter) : painter_(painter) {}
    void OnDraw(CDC* dc, CDC* scratch) override;
    void OnUpdate(UINT) override {}
    // What the plates show beside the records: this client's seat and the seat on turn.
    void SetView(int mySeat, int turn) {
        mySeat_ = mySeat;
        turn_ = turn;
    }

private:
    Painter& painter_;
    int mySeat_ = -1, turn_ = -1;
};

// The table as an object of the scene: redrawn when it changed.
class TableObject final : public CGameObject {
public:
    explicit TableObject(DrawnTable& table);
    void OnUpdate(UINT) override {
        SetRedraw(dirty_);
        dirty_ = false;
    }
    void OnDraw(CDC* dc, CDC* scratch) override { table_.OnDraw(dc, scratch); }
    void OnDestroy() override {}
    void Refresh() { dirty_ = true; }

private:
    DrawnTable& table_;
    bool dirty_ = true;
};

// A picture of the suit art (the suit to follow, or the four suits to name).
class SuitSign final : public CGameObject {
public:
    SuitSign(Painter& painter, Suit suit, const RECT& rect);
    void OnUpdate(UINT) override {
        SetRedraw(dirty_);
        dirty_ = false;
    }
    void OnDraw(CDC* dc, CDC* scratch) override;
    void OnDestroy() override {}
    void Show(bool shown, Suit suit);
    bool Shown() const { return shown_; }

private:
    Painter& painter_;
    Suit suit_;
    bool shown_ = false;
    bool dirty_ = true;
};

// A line of text in a box: the news at the top, or an emote's bubble that goes after a while
// (lifeSteps > 0).
class TextBox final : public CGameObject {
public:
    TextBox(Painter& painter, const RECT& rect, COLORREF back, int lifeSteps = 0);
    void OnUpdate(UINT) override;
    void OnDraw(CDC* dc, CDC* scratch) override;
    void OnDestroy() override {}
    void SetText(const std::wstring& text);

private:
    Painter& painter_;
    std::wstring text_;
    COLORREF back_;
    int lifeSteps_;
    bool dirty_ = true;
};

// Another player's pointer, as its peer datagrams place it; hidden when they stop coming.
class PointerMark final : public CGameObject {
public:
    PointerMark(Painter& painter, int seat);
    void OnUpdate(UINT) override;
    void OnDraw(CDC* dc, CDC* scratch) override;
    void OnDestroy() override {}
    void Place(int x, int y);

    static constexpr int kShownSteps = 120;  // about two seconds

private:
    Painter& painter_;
    int seat_;
    int shownFor_ = 0;
    bool dirty_ = false;
    std::optional<POINT> pending_;  // where the next pass moves it
};

}  // namespace eights::client
