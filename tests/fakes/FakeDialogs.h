#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "res/Resources.h"
#include "tests/fakes/FakeWindowSystem.h"

namespace korvane::fakes {

class FakeDialogFactory;

// A dialog without a screen. Its controls come from the template of res/ when there is one (kind,
// text, style, order) and are otherwise made on first use. Every call is kept in plain state that
// tests read and change directly; user actions are played with the helpers below, which send the
// same messages the real window would.
class FakeDialog : public DialogWindow {
  public:
    struct Control {
        int id = 0;
        std::optional<res::ControlKind> kind;  // empty for a control the template does not hold
        unsigned style = 0;
        std::string text;
        bool visible = true;
        bool checked = false;
        int minimum = 0;
        int maximum = 100;
        int pos = 0;
        int invalidations = 0;
    };

    FakeDialog(FakeDialogFactory& factory, FakeWindowSystem& windows, int templateId,
               WindowHandle owner, MessageHandler& handler);
    ~FakeDialog() override;

    FakeDialog(const FakeDialog&) = delete;
    FakeDialog& operator=(const FakeDialog&) = delete;

    int TemplateId() const { return templateId_; }
    WindowHandle Owner() const { return owner_; }
    const res::DialogTemplate* Template() const { return template_; }

    // The control of id, made on first use when the template does not hold it.
    Control& Item(int id);
    const Control* FindItem(int id) const;
    // Ids that were used but are not in the template (empty when there is no template).
    const std::set<int>& UnknownIds() const { return unknownIds_; }

    // User actions, delivered at once through the window system.
    std::intptr_t Send(const Message& message);
    std::intptr_t Click(int id);  // WM_COMMAND, BN_CLICKED
    // Types text into an edit (no message: edits notify nobody here).
    void Type(int id, std::string_view text) { Item(id).text = std::string(text); }
    // One step of an up-down's arrow: asks the dialog with UDN_DELTAPOS; when the answer is 0 the
    // position moves within the range and, for an up-down that sets its buddy's text, the buddy
    // (the control before it in the template) shows it, with thousands separators when asked.
    // The up-down takes its current position from the buddy's text first, as the real one does.
    void StepUpDown(int id, int delta);

    // State that is not a control's.
    struct MenuItem {
        unsigned commandId;
        std::string text;
    };
    std::vector<MenuItem> menuItems;
    int iconId = 0;
    bool iconic = false;
    int invalidations = 0;
    int focus = 0;
    bool shown = false;
    std::optional<int> endResult;
    // What the window does with a dropped file; empty while it takes no drops.
    std::function<void(const std::string& path)> fileDrop;
    // The user drops one local file onto the window; false when the window takes no drops.
    bool DropFile(const std::string& path) {
        if (!fileDrop) {
            return false;
        }
        fileDrop(path);
        return true;
    }

    // DialogWindow
    WindowHandle Handle() const override { return handle_; }
    std::string GetItemText(int id) const override;
    void SetItemText(int id, std::string_view text) override;
    void ShowItem(int id, bool show) override;
    bool IsItemVisible(int id) const override;
    void SetCheck(int id, bool checked) override;
    bool GetCheck(int id) const override;
    void SetFocusItem(int id) override;
    int FocusedItem() const override { return focus; }
    void SetRange(int id, int minimum, int maximum, bool redraw) override;
    void SetPos(int id, int pos, bool redraw) override;
    int GetPos(int id) const override;
    void InvalidateItem(int id, bool erase) override;
    void Invalidate(bool erase) override;
    void AppendWindowMenuItem(unsigned commandId, std::string_view text) override;
    void SetIcon(int id) override { iconId = id; }
    bool IsIconic() const override { return iconic; }
    void EndDialog(int result) override;
    void AcceptFileDrops(std::function<void(const std::string& path)> onDrop) override {
        fileDrop = std::move(onDrop);
    }

  private:
    friend class FakeDialogFactory;
    Control& Lookup(int id) const;

    FakeDialogFactory& factory_;
    FakeWindowSystem& windows_;
    int templateId_;
    WindowHandle owner_;
    const res::DialogTemplate* template_ = nullptr;
    WindowHandle handle_ = kNoWindow;
    mutable std::map<int, Control> controls_;
    mutable std::set<int> unknownIds_;
    std::vector<int> order_;  // template order
};

// Makes fake dialogs and runs them "modally": RunModal plays the test's script for the dialog's
// template (the user's part while the dialog is up), destroys the window (WM_DESTROY reaches the
// handler) and returns the result given to EndDialog, or defaultResult when the script did not
// end it.
class FakeDialogFactory : public DialogFactory {
  public:
    explicit FakeDialogFactory(FakeWindowSystem& windows) : windows_(windows) {}

    using ModalScript = std::function<void(FakeDialog&)>;
    void OnRunModal(int templateId, ModalScript script) {
        scripts_[templateId] = std::move(script);
    }
    int defaultResult = IDCANCEL;

    struct ModalRun {
        int templateId = 0;
        WindowHandle owner = kNoWindow;
        int result = 0;
    };
    const std::vector<ModalRun>& ModalRuns() const { return runs_; }
    int CreatedCount() const { return created_; }

    // The live dialog of that template made last, or nullptr.
    FakeDialog* Find(int templateId) const;

    // DialogFactory
    std::unique_ptr<DialogWindow> CreateDialog(int templateId, WindowHandle owner,
                                               MessageHandler& handler) override;
    int RunModal(DialogWindow& dialog) override;

  private:
    friend class FakeDialog;
    FakeWindowSystem& windows_;
    std::map<int, ModalScript> scripts_;
    std::vector<ModalRun> runs_;
    std::vector<FakeDialog*> live_;
    int created_ = 0;
};

// "1,234,567" for 1234567: the digits grouped in threes, as an up-down with thousands separators
// writes them.
std::string WithThousandsSeparators(int value);

}  // namespace korvane::fakes
