#pragma once
// A fresh world with a 1080 × 1920 portrait canvas, and helpers to build widgets and drive the
// pointer frame by frame.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/render/Screen.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace sd::test {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::FreshStart();
    canvas = MakeCanvas("Canvas", 0);
  }
  void TearDown() override { sd::ResetAll(); }

  GameObject* MakeCanvas(const std::string& name, int sortOrder) {
    GameObject* go = World::Get().CreateObject(name);
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>()->sortOrder = sortOrder;
    go->AddComponent<CanvasScaler>();
    return go;
  }

  // A widget placed by its bottom-left corner, in canvas units, with a raycast-target image.
  GameObject* Widget(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size,
                     bool image = true) {
    GameObject* go = World::Get().CreateObject(name, &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    if (image) go->AddComponent<Image>();
    return go;
  }
  // Fills its parent.
  GameObject* FullScreen(const std::string& name, GameObject* parent) {
    GameObject* go = Widget(name, parent, {0, 0}, {0, 0});
    go->GetComponent<RectTransform>()->Stretch();
    return go;
  }

  void Frame() { World::Get().Step(1.0 / 60); }
  void Down(Vector2 p) {
    Input::SetPointer(true, p);
    Frame();
  }
  void MoveTo(Vector2 p) { Down(p); }
  void Up(Vector2 p) {
    Input::SetPointer(false, p);
    Frame();
  }
  void Tap(Vector2 p) {
    Down(p);
    Up(p);
  }

  EventSystem& events() { return *World::Get().Find<EventSystem>(); }

  GameObject* canvas = nullptr;
};

}  // namespace sd::test
