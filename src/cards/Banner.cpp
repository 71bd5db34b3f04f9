/*
 * Shows a message with up to two buttons on a panel filled from a template, and runs the action
 * behind the button pressed. Show stores the choices, and the listeners that Build attached once
 * look them up by index at the press, so a new Show changes what the buttons do without touching
 * the listeners. Sizes read once from the template are the base for each later layout. Without a
 * panel, Show and Hide change nothing on screen and the getters report a hidden, empty banner.
 */
#include "cards/Banner.h"

#include <algorithm>
#include <array>

#include "cards/FingerTargets.h"
#include "cards/UiTemplate.h"
#include "platform/Components.h"
#include "platform/Fields.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/World.h"

namespace cards {
namespace {

constexpr std::array<const char*, 2> kButtons{"FirstButton", "SecondButton"};

}  // namespace

void Banner::Build() {
  if (built_) return;
  // Set before the template is looked for, so a failed fill is not tried again. Start and Show
  // both come here, and a second pass would fill the panel and attach the listeners again.
  built_ = true;
  engine::GameObject* panel = FillFromTemplate(*this, "Banner");
  if (!panel) return;
  panel->SetActive(false);
  panel_ = panel;
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    engine::GameObject* b = panel->FindChild(kButtons[i]);
    engine::Button* button = b ? b->GetComponent<engine::Button>() : nullptr;
    // A missing button is logged and passed over; the other one still works under its own index.
    if (!button) {
      world().platform().Log(std::string("Banner: the template has no button '") + kButtons[i] + "'");
      continue;
    }
    button->AddListener([this, i] { Choose(i); });
  }
}

namespace {

std::vector<Banner::Choice> UndoAndRestart(bool canTakeBack, std::function<void()> undo,
                                           std::function<void()> restart) {
  std::vector<Banner::Choice> choices;
  // Without Undo, Restart becomes choice 0, so it lands on the first button, which Show then puts
  // in the middle.
  if (canTakeBack) choices.push_back({"Undo", "ui/icon_undo", std::move(undo)});
  choices.push_back({"Restart", "ui/icon_restart", std::move(restart)});
  return choices;
}

}  // namespace

void Banner::ShowNoWinLeft(bool canTakeBack, std::function<void()> undo, std::function<void()> restart) {
  Show("No winning moves left", UndoAndRestart(canTakeBack, std::move(undo), std::move(restart)));
}

void Banner::ShowOnlyWaysBack(bool canTakeBack, std::function<void()> undo, std::function<void()> restart) {
  Show("No new moves left", UndoAndRestart(canTakeBack, std::move(undo), std::move(restart)));
}

void Banner::Show(const std::string& message, std::vector<Choice> choices) {
  // Show may be called before Start, so the panel is built here if need be.
  Build();
  engine::GameObject* panel = panel_.get();
  if (!panel) return;
  choices_ = std::move(choices);
  if (engine::GameObject* m = panel->FindChild("Message"))
    if (auto* text = m->GetComponent<engine::Text>()) text->text = message;
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    engine::GameObject* b = panel->FindChild(kButtons[i]);
    if (!b) continue;
    const bool used = i < choices_.size();
    // With one choice the second button goes inactive; choices past the second have no button and
    // are not shown.
    b->SetActive(used);
    if (!used) continue;
    if (engine::GameObject* l = b->FindChild("Label"))
      if (auto* text = l->GetComponent<engine::Text>()) text->text = choices_[i].label;
    if (engine::GameObject* icon = b->FindChild("Icon")) {
      // An empty icon name or a sprite that is not found hides the icon object, leaving the label
      // alone.
      engine::Sprite sprite =
          choices_[i].icon.empty() ? nullptr : engine::Resources::Get().FindSprite(choices_[i].icon);
      icon->SetActive(sprite != nullptr);
      if (auto* image = icon->GetComponent<engine::Image>()) image->sprite = sprite;
    }
  }
  // Must come before the placing below, which works from the widths set here.
  FitForFinger(*panel);
  // One button sits in the middle; two share the width, a finger's gap apart.
  const float half = std::max(12.0f, kFingerGapDp * UnitsPerDp(world()) / 2);
  if (choices_.size() == 1)
    if (engine::GameObject* b = panel->FindChild(kButtons[0]))
      if (auto* r = b->rect()) r->anchoredPosition.x = 0;
  // Each button's centre lies half its own width plus `half` from the middle: at width 200 and
  // half 12 the centres are at -112 and 112, leaving 24 between centred buttons.
  if (choices_.size() >= 2)
    for (std::size_t i = 0; i < 2; ++i)
      if (engine::GameObject* b = panel->FindChild(kButtons[i]))
        if (auto* r = b->rect())
          r->anchoredPosition.x = (i == 0 ? -1.0f : 1.0f) * (r->sizeDelta.x * 0.5f + half);
  panel->SetActive(true);
}

void Banner::FitForFinger(engine::GameObject& panel) {
  // This is 0 when the screen cannot tell its density, and the template's own sizes then stand.
  const float least = kFingerDp * UnitsPerDp(world());
  engine::RectTransform* own = gameObject().rect();
  if (!own) return;
  // Read on the first pass only, because the code below overwrites these same fields; reading them
  // again would make the banner grow with each Show.
  if (!sized_) {
    sized_ = true;
    ownHeight_ = own->sizeDelta.y;
    for (std::size_t i = 0; i < kButtons.size(); ++i)
      if (engine::GameObject* b = panel.FindChild(kButtons[i]); b && b->rect())
        buttonSize_[i] = b->rect()->sizeDelta;
    if (engine::GameObject* m = panel.FindChild("Message"); m && m->rect())
      messageY_ = m->rect()->anchoredPosition.y;
    // The first button's height on the panel serves for both, so they end up on one row.
    if (engine::GameObject* b = panel.FindChild(kButtons[0]); b && b->rect())
      buttonY_ = b->rect()->anchoredPosition.y;
  }
  // Taller buttons make the banner taller by as much; the message keeps its room over them.
  float grow = 0;
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (engine::GameObject* b = panel.FindChild(kButtons[i]); b && b->rect()) {
      const engine::Vec2 size{std::max(buttonSize_[i].x, least), std::max(buttonSize_[i].y, least)};
      // The largest growth of either button counts. For a button 40 high and a least of 60 it is
      // 20: the banner gets 20 taller, the message goes up 10 and the buttons go down 10.
      grow = std::max(grow, size.y - buttonSize_[i].y);
      b->rect()->sizeDelta = size;
    }
  own->sizeDelta.y = ownHeight_ + grow;
  if (engine::GameObject* m = panel.FindChild("Message"); m && m->rect())
    m->rect()->anchoredPosition.y = messageY_ + grow / 2;
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (engine::GameObject* b = panel.FindChild(kButtons[i]); b && b->rect())
      b->rect()->anchoredPosition.y = buttonY_ - grow / 2;
}

void Banner::Hide() {
  // With no choices left, a press that still arrives is ignored by Choose.
  choices_.clear();
  if (engine::GameObject* panel = panel_.get()) panel->SetActive(false);
}

bool Banner::shown() const {
  const engine::GameObject* panel = panel_.get();
  return panel && panel->activeSelf();
}

std::string Banner::message() const {
  const engine::GameObject* panel = panel_.get();
  // The text component keeps its last message after Hide, so a hidden banner has to answer with an
  // empty string here.
  const engine::GameObject* m = panel && shown() ? panel->FindChild("Message") : nullptr;
  const auto* text = m ? m->GetComponent<engine::Text>() : nullptr;
  return text ? text->text : std::string();
}

void Banner::Choose(std::size_t i) {
  if (i >= choices_.size()) return;
  // Copied because Hide clears choices_ and the stored action with it. Hiding comes first so that
  // an action which shows the banner again is not undone.
  const std::function<void()> action = choices_[i].action;
  Hide();
  if (action) action();
}

void Banner::Dump(engine::StateDump& d) {
  auto& f = d.Member("banner");
  f.Value("shown", shown());
  f.Value("message", message());
}

namespace {
const engine::RegisterComponent<Banner> registerBanner;
}

}  // namespace cards
