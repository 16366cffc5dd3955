/*
 * Makes a scroll rect rest on whole pages, one for each child of its content. Start lays the pages
 * out and records the content position that centres each one; buttons and finished drags choose a
 * page, and Update eases the content to it. The drag handlers tell a quick swipe, which turns one
 * page, from a slow drag, which settles on the nearest. The page number, arrows and optional icons
 * follow along.
 */
#include "game/menus/ScrollSnapRect.h"

#include <fmt/format.h>

#include <limits>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/menus/PanelListeners.h"

SD_REGISTER_COMPONENT_BASE(ScrollSnapRect, sd::Behaviour)

void ScrollSnapRect::Register(sd::TypeBuilder<ScrollSnapRect>& t) {
  t.field("startingPage", &ScrollSnapRect::startingPage)
      .field("fastSwipeThresholdTime", &ScrollSnapRect::fastSwipeThresholdTime)
      .field("fastSwipeThresholdDistance", &ScrollSnapRect::fastSwipeThresholdDistance)
      .field("decelerationRate", &ScrollSnapRect::decelerationRate)
      .field("prevButton", &ScrollSnapRect::prevButton)
      .field("nextButton", &ScrollSnapRect::nextButton)
      .field("unselectedPage", &ScrollSnapRect::unselectedPage)
      .field("selectedPage", &ScrollSnapRect::selectedPage)
      .field("pageSelectionIcons", &ScrollSnapRect::pageSelectionIcons)
      .field("numPage", &ScrollSnapRect::numPage)
      .op("NextScreen", &ScrollSnapRect::NextScreen)
      .op("PreviousScreen", &ScrollSnapRect::PreviousScreen)
      .op("SetPage", &ScrollSnapRect::SetPage)
      .op("LerpToPage", &ScrollSnapRect::LerpToPage);
}

void ScrollSnapRect::Start() {
  _scrollRectComponent = GetComponent<sd::ScrollRect>();
  _scrollRectRect = GetComponent<sd::RectTransform>();
  _container = _scrollRectComponent ? _scrollRectComponent->content : nullptr;
  _pageCount = _container ? _container->transform().childCount() : 0;
  if (_scrollRectComponent && _scrollRectComponent->horizontal && !_scrollRectComponent->vertical) {
    _horizontal = true;
  } else if (_scrollRectComponent && !_scrollRectComponent->horizontal && _scrollRectComponent->vertical) {
    _horizontal = false;
  } else {
    // Reached when both directions are on, both are off, or there is no scroll rect.
    sd::Log::Warning("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
    _horizontal = true;
  }
  _lerp = false;
  // Must come before SetPage, which reads the recorded positions.
  SetPagePositions();
  SetPage(startingPage);
  InitPageSelection();
  if (_showPageSelection) SetPageSelection(_currentPage);
  if (nextButton)
    if (auto* b = nextButton->GetComponent<sd::Button>())
      menus::OnClick(b, this, &ScrollSnapRect::NextScreen);
  if (prevButton)
    if (auto* b = prevButton->GetComponent<sd::Button>())
      menus::OnClick(b, this, &ScrollSnapRect::PreviousScreen);
}

// Lays the pages side by side about the content's centre. With a view 400 wide and 3 pages, total
// is 1200, the pages sit at -400, 0 and 400, and the content positions that centre them are 400, 0
// and -400.
void ScrollSnapRect::SetPagePositions() {
  if (!_scrollRectRect || !_container) return;
  const sd::Vector2 view = _scrollRectRect->rect().size();
  const int s = static_cast<int>(_horizontal ? view.x : view.y);
  // One page length: a drag that long is no longer a swipe and goes by the nearest page instead.
  _fastSwipeThresholdMaxLimit = s;
  const int total = _pageCount * s;
  if (_horizontal) {
    _container->sizeDelta = {static_cast<float>(total), 0};
    _container->anchoredPosition = {static_cast<float>(total / 2), 0};
  } else {
    _container->sizeDelta = {0, static_cast<float>(total)};
    _container->anchoredPosition = {0, static_cast<float>(total / 2)};
  }
  _pagePositions.clear();
  for (int i = 0; i < _pageCount; ++i) {
    sd::Transform* child = _container->transform().GetChild(i);
    auto* page = child ? child->gameObject().GetComponent<sd::RectTransform>() : nullptr;
    // The vertical order is reversed because y grows upwards: page 0 is at the top.
    const sd::Vector2 at = _horizontal ? sd::Vector2(static_cast<float>(i * s - total / 2 + s / 2), 0)
                                       : sd::Vector2(0, static_cast<float>(total / 2 - s / 2 - i * s));
    if (page) page->anchoredPosition = at;
    // Recorded even for a child without a RectTransform, so that an index here is always a child
    // index.
    _pagePositions.push_back(-at);
  }
}

// With no pages the upper bound is held at 0, so the result is 0 and not -1.
int ScrollSnapRect::Clamp(int page) const { return std::clamp(page, 0, std::max(0, _pageCount - 1)); }

// Takes a page counted from 0 and shows it from 1: page 0 of 3 reads "1/3".
void ScrollSnapRect::ShowNumber(int page) {
  if (numPage) numPage->text = fmt::format("{0}/{1}", page + 1, _pageCount);
  // An arrow with no page beyond it shows as disabled.
  auto able = [](const sd::Ref<sd::GameObject>& go, bool on) {
    if (sd::Button* b = go ? go->GetComponent<sd::Button>() : nullptr) b->interactable = on;
  };
  able(prevButton, page > 0);
  able(nextButton, page < _pageCount - 1);
}

sd::Vector2 ScrollSnapRect::ContentPosition() const {
  return _container ? _container->anchoredPosition : sd::Vector2(0, 0);
}

// Jumps without easing, as Start needs for the first page.
void ScrollSnapRect::SetPage(int aPageIndex) {
  aPageIndex = Clamp(aPageIndex);
  if (_container && aPageIndex < static_cast<int>(_pagePositions.size()))
    _container->anchoredPosition = _pagePositions[static_cast<size_t>(aPageIndex)];
  _currentPage = aPageIndex;
  ShowNumber(aPageIndex);
}

void ScrollSnapRect::LerpToPage(int aPageIndex) {
  aPageIndex = Clamp(aPageIndex);
  if (aPageIndex < static_cast<int>(_pagePositions.size()))
    _lerpTo = _pagePositions[static_cast<size_t>(aPageIndex)];
  _lerp = true;
  // Changed before the content arrives, so two quick presses from page 0 lead to page 2.
  _currentPage = aPageIndex;
  ShowNumber(aPageIndex);
}

// Stepping past either end is harmless, as LerpToPage clamps the page.
void ScrollSnapRect::NextScreen() { LerpToPage(_currentPage + 1); }
void ScrollSnapRect::PreviousScreen() { LerpToPage(_currentPage - 1); }

// Compares squared distances, which order the same as real ones. On a tie the lower page wins, and
// without pages the current one is returned.
int ScrollSnapRect::GetNearestPage() const {
  const sd::Vector2 at = ContentPosition();
  int nearest = _currentPage;
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i < _pagePositions.size(); ++i) {
    const sd::Vector2 d = at - _pagePositions[i];
    const float dist = glm::dot(d, d);
    if (dist < best) {
      best = dist;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

void ScrollSnapRect::Update() {
  if (!_lerp || !_container) return;
  // The share of the remaining distance covered this frame: a rate of 10 at 0.02 seconds gives
  // 0.2. The cap at 1 keeps a long frame from overshooting.
  const float t = std::min(decelerationRate * sd::Time::deltaTime(), 1.0f);
  const sd::Vector2 from = _container->anchoredPosition;
  _container->anchoredPosition = from + (_lerpTo - from) * t;
  const sd::Vector2 d = _container->anchoredPosition - _lerpTo;
  // Easing alone only approaches the target, so within half a unit (0.5 squared is 0.25) it snaps
  // and stops.
  if (glm::dot(d, d) < 0.25f) {
    _container->anchoredPosition = _lerpTo;
    _lerp = false;
    // Clears speed left over from the drag, which could carry the content off the page again.
    if (_scrollRectComponent) _scrollRectComponent->setVelocity({0, 0});
  }
  if (_showPageSelection) SetPageSelection(GetNearestPage());
}

void ScrollSnapRect::InitPageSelection() {
  _showPageSelection = unselectedPage && selectedPage;
  if (!_showPageSelection) return;
  if (!pageSelectionIcons || pageSelectionIcons->childCount() != _pageCount) {
    sd::Log::Warning("Different count of pages and selection icons - will not show page selection");
    _showPageSelection = false;
    return;
  }
  // No icon is marked yet, so the first selection has none to reset.
  _previousPageSelectionIndex = -1;
  _pageSelectionImages.clear();
  for (int i = 0; i < pageSelectionIcons->childCount(); ++i) {
    auto* img = pageSelectionIcons->GetChild(i)->gameObject().GetComponent<sd::Image>();
    if (!img) sd::Log::Warning("Page selection icon at position {} is missing Image component", i);
    // A missing image is stored as null to keep the icon indices equal to the page indices.
    _pageSelectionImages.emplace_back(img);
  }
}

void ScrollSnapRect::SetPageSelection(int aPageIndex) {
  // Called every frame while easing, so the sprites are touched only when the page changes.
  if (aPageIndex == _previousPageSelectionIndex) return;
  auto set = [this](int index, const std::shared_ptr<sd::Sprite>& sprite) {
    if (index < 0 || index >= static_cast<int>(_pageSelectionImages.size())) return;
    if (sd::Image* img = _pageSelectionImages[static_cast<size_t>(index)].get()) {
      img->sprite = sprite;
      img->SetNativeSize();
    }
  };
  if (_previousPageSelectionIndex >= 0) set(_previousPageSelectionIndex, unselectedPage);
  set(aPageIndex, selectedPage);
  _previousPageSelectionIndex = aPageIndex;
}

void ScrollSnapRect::OnBeginDrag(const sd::PointerEventData&) {
  // Stops the easing, which would otherwise pull the content against the finger.
  _lerp = false;
  _dragging = false;
}

void ScrollSnapRect::OnDrag(const sd::PointerEventData&) {
  // The swipe's time and start position are taken at the first drag event, not in OnBeginDrag.
  if (!_dragging) {
    _dragging = true;
    // Unscaled time, so the game's time scale does not change what counts as a fast swipe.
    _timeStamp = static_cast<float>(sd::Time::unscaledTime());
    _startPosition = ContentPosition();
  } else if (_showPageSelection) {
    SetPageSelection(GetNearestPage());
  }
}

void ScrollSnapRect::OnEndDrag(const sd::PointerEventData&) {
  const sd::Vector2 at = ContentPosition();
  // Positive means towards the next page in both directions: content moving from x = 400 to 340,
  // or from y = -400 to -340, gives 60.
  const float d = _horizontal ? _startPosition.x - at.x : at.y - _startPosition.y;
  const float elapsed = static_cast<float>(sd::Time::unscaledTime()) - _timeStamp;
  const float ad = std::fabs(d);
  // A swipe must be short in time, longer than the threshold and shorter than a page. It turns one
  // page even if the nearest page is still the current one.
  if (elapsed < fastSwipeThresholdTime && ad > static_cast<float>(fastSwipeThresholdDistance) &&
      ad < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
    LerpToPage(d > 0 ? _currentPage + 1 : _currentPage - 1);
  } else {
    LerpToPage(GetNearestPage());
  }
  _dragging = false;
}
