#pragma once
// The window's scene: the table as the model says it is, with every card a sprite that glides
// to its place when the model changes (dealt from the stock, played from a hand to the
// discard pile, drawn from the stock), and the overlays above the cards (the suit to follow,
// the suits to name, the news, emotes, pointers). Owns every object it adds.
#include <map>
#include <string>
#include <vector>

#include <corvaneui/scene/CGameScene.h>

#include "scene_objects.h"

namespace eights::client {

class TableScene final : public CGameScene {
public:
    TableScene(Painter& painter, DrawnTable& table);
    ~TableScene();
    TableScene(const TableScene&) = delete;
    TableScene& operator=(const TableScene&) = delete;

    // One step of every object (CGameScene::OnUpdate) and of the scene's own bookkeeping.
    void Step(UINT frame);
    // Brings the cards and plates to what `model` holds after `change`.
    void Sync(const TableModel& model, Change change);
    // The client's own card that stands lifted (-1: none).
    void Lift(int index);
    int Lifted() const { return lifted_; }
    void ShowSuitChoice(bool shown);
    bool ChoosingSuit() const { return choosing_; }
    void SetNews(const std::wstring& text) { banner_->SetText(text); }
    void ShowEmote(int place, const std::wstring& text);
    void ShowPointer(int seat, int x, int y);
    // True when no card is on its way.
    bool Settled() const;
    // Repaints everything at the next step.
    void Refresh();

private:
    struct Wanted {
        std::string key;
        Card card;
        RECT rect;
    };
    std::vector<Wanted> Layout(const TableModel& model) const;
    RECT StartOf(const Wanted& wanted, const TableModel& model, Change change) const;
    void Raise();

    Painter& painter_;
    DrawnTable& table_;
    Backdrop* backdrop_;
    TableObject* tableObject_;
    SuitSign* suitShown_;
    std::vector<SuitSign*> suitChoices_;
    TextBox* banner_;
    std::vector<PointerMark*> pointers_;
    std::map<std::string, CardSprite*> sprites_;
    CardSprite* under_ = nullptr;  // the discard pile's last top, until the new one lands
    const TableModel* model_ = nullptr;
    int lifted_ = -1;
    bool choosing_ = false;
};

}  // namespace eights::client
