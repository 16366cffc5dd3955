#pragma once
// Turns a scroll view into a pager: the content's children are the pages, laid out side by side
// (or one above the other) at the first frame; after every drag the content glides to a whole
// page. A short, fast swipe moves exactly one page; any other drag settles on the page nearest to
// where it was let go. Optional previous and next buttons, page indicators and a "{0}/{1}" label
// follow the page. The object carries the scroll view, an image and a mask.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/PointerEvents.h"

namespace sd {
class Image;
class RectTransform;
class ScrollRect;
class Sprite;
class Text;
}  // namespace sd

class ScrollSnapRect : public sd::Behaviour, public sd::DragHandler {
  SD_COMPONENT(ScrollSnapRect)

 public:
  int startingPage = 0;
  float fastSwipeThresholdTime = 0.3f;
  int fastSwipeThresholdDistance = 100;
  float decelerationRate = 10;
  sd::Ref<sd::GameObject> prevButton;
  sd::Ref<sd::GameObject> nextButton;
  std::shared_ptr<sd::Sprite> unselectedPage;
  std::shared_ptr<sd::Sprite> selectedPage;
  sd::Ref<sd::Transform> pageSelectionIcons;
  sd::Ref<sd::Text> numPage;

  void Start() override;
  void Update() override;

  void SetPagePositions();
  void SetPage(int aPageIndex);
  void LerpToPage(int aPageIndex);
  void NextScreen();
  void PreviousScreen();
  int GetNearestPage() const;
  void InitPageSelection();
  void SetPageSelection(int aPageIndex);

  void OnBeginDrag(const sd::PointerEventData&) override;
  void OnDrag(const sd::PointerEventData&) override;
  void OnEndDrag(const sd::PointerEventData&) override;

  // State, for tests and tools.
  int currentPage() const { return _currentPage; }
  int pageCount() const { return _pageCount; }
  bool gliding() const { return _lerp; }
  bool showPageSelection() const { return _showPageSelection; }
  const std::vector<sd::Vector2>& pagePositions() const { return _pagePositions; }

 private:
  int Clamp(int page) const;
  void ShowNumber(int page);
  sd::Vector2 ContentPosition() const;

  int _fastSwipeThresholdMaxLimit = 0;
  sd::Ref<sd::ScrollRect> _scrollRectComponent;
  sd::Ref<sd::RectTransform> _scrollRectRect;
  sd::Ref<sd::RectTransform> _container;
  bool _horizontal = true;
  int _pageCount = 0;
  int _currentPage = 0;
  bool _lerp = false;
  sd::Vector2 _lerpTo{0, 0};
  std::vector<sd::Vector2> _pagePositions;
  bool _dragging = false;
  float _timeStamp = 0;
  sd::Vector2 _startPosition{0, 0};
  bool _showPageSelection = false;
  int _previousPageSelectionIndex = -1;
  std::vector<sd::Ref<sd::Image>> _pageSelectionImages;
};
