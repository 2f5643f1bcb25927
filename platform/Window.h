#pragma once

namespace korvane {

// A window of the program that boxes, choosers and dialogs can belong to; nullptr stands for
// none. The main window's view and the dialogs' views are windows.
class Window {
  public:
    virtual ~Window() = default;
};

}  // namespace korvane
