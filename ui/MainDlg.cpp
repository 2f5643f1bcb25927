#include "ui/MainDlg.h"

#include "res/Resources.h"
#include "ui/AboutDlg.h"
#include "ui/MainApp.h"

namespace korvane {

namespace {

using Handler = std::intptr_t (*)(CMainDlg&, const Message&);

// One row of the message table: a window message, or a command or notification from one control.
struct MessageMapEntry {
    unsigned message;
    int id;    // control or command id of WM_COMMAND and WM_NOTIFY; 0 otherwise
    int code;  // notification code of WM_COMMAND and WM_NOTIFY; 0 otherwise
    Handler handler;
};

template <void (CMainDlg::*Member)()>
std::intptr_t Command(CMainDlg& dlg, const Message& /*message*/) {
    (dlg.*Member)();
    return 0;
}

template <void (CMainDlg::*Member)(NotifyHeader*, std::intptr_t*)>
std::intptr_t Notify(CMainDlg& dlg, const Message& message) {
    auto* header = reinterpret_cast<NotifyHeader*>(message.lParam);
    (dlg.*Member)(header, &header->result);
    return 0;
}

std::intptr_t SysCommand(CMainDlg& dlg, const Message& message) {
    dlg.OnSysCommand(static_cast<unsigned>(message.wParam), message.lParam);
    return 0;
}

std::intptr_t QueryDragIcon(CMainDlg& dlg, const Message& /*message*/) {
    return dlg.OnQueryDragIcon();
}

constexpr int kClick = static_cast<int>(BN_CLICKED);

const MessageMapEntry kMessageMap[] = {
    {WM_COMMAND, res::IDC_CLOSE_FILE, kClick, Command<&CMainDlg::OnCloseFile>},
    {WM_SYSCOMMAND, 0, 0, SysCommand},
    {WM_DESTROY, 0, 0, Command<&CMainDlg::OnDestroy>},
    {WM_PAINT, 0, 0, Command<&CMainDlg::OnPaint>},
    {WM_QUERYDRAGICON, 0, 0, QueryDragIcon},
    {WM_COMMAND, res::IDC_OPEN_WAV, kClick, Command<&CMainDlg::OnOpenWav>},
    {WM_COMMAND, ID_HELP, kClick, Command<&CMainDlg::OnHelpCommand>},
    {WM_COMMAND, res::IDC_START_BY_SAMPLE, kClick, Command<&CMainDlg::OnSplitBySample>},
    {WM_COMMAND, res::IDC_PLAY, kClick, Command<&CMainDlg::OnPlay>},
    {WM_CLOSE, 0, 0, Command<&CMainDlg::OnClose>},
    {WM_NOTIFY, res::IDC_SEEK, NM_RELEASEDCAPTURE, Notify<&CMainDlg::OnReleasedCaptureSeek>},
    {WM_NOTIFY, res::IDC_SEEK, NM_SLIDER_LBUTTONDOWN, Notify<&CMainDlg::OnSeekButtonDown>},
    {WM_NOTIFY, res::IDC_SEEK, NM_SLIDER_LBUTTONUP, Notify<&CMainDlg::OnSeekButtonUp>},
    {WM_COMMAND, res::IDC_PAUSE, kClick, Command<&CMainDlg::OnPause>},
    {WM_COMMAND, res::IDC_STOP, kClick, Command<&CMainDlg::OnStop>},
    {WM_COMMAND, res::IDC_START_TIME, kClick, Command<&CMainDlg::OnStartTime>},
    {WM_COMMAND, res::IDC_END_TIME, kClick, Command<&CMainDlg::OnEndTime>},
    {WM_COMMAND, res::IDC_START_BY_SIZE, kClick, Command<&CMainDlg::OnSplitBySize>},
    {WM_NOTIFY, res::IDC_SPLIT_COUNT_SPIN, UDN_DELTAPOS, Notify<&CMainDlg::OnDeltaposSplitCount>},
    {WM_COMMAND, res::IDC_BROWSE_FOLDER, kClick, Command<&CMainDlg::OnBrowseFolder>},
    {WM_COMMAND, res::IDC_START_BY_TIME, kClick, Command<&CMainDlg::OnSplitByTime>},
    {WM_COMMAND, res::IDC_MODE_BY_SAMPLE, kClick, Command<&CMainDlg::OnModeBySample>},
    {WM_COMMAND, res::IDC_MODE_BY_SIZE, kClick, Command<&CMainDlg::OnModeBySize>},
    {WM_COMMAND, res::IDC_MODE_BY_TIME, kClick, Command<&CMainDlg::OnModeByTime>},
    {WM_COMMAND, res::IDC_HOMEPAGE, kClick, Command<&CMainDlg::OnHomepage>},
    {WM_COMMAND, res::IDC_HELP, kClick, Command<&CMainDlg::OnOpenHelp>},
    {WM_COMMAND, res::IDC_BROWSE_OUTPUT_FILE, kClick, Command<&CMainDlg::OnBrowseOutputFile>},
};

bool Matches(const MessageMapEntry& entry, const Message& message) {
    if (entry.message != message.id) {
        return false;
    }
    if (message.id == WM_COMMAND) {
        return CommandId(message.wParam) == entry.id &&
               static_cast<int>(CommandCode(message.wParam)) == entry.code;
    }
    if (message.id == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NotifyHeader*>(message.lParam);
        return header != nullptr && header->idFrom == entry.id && header->code == entry.code;
    }
    return true;
}

}  // namespace

CMainDlg::CMainDlg(Platform& platform, CMainApp& app)
    : m_platform(platform), m_app(app), m_strOutputFile(app.DefaultOutputFile()) {}

CMainDlg::~CMainDlg() {
    DestroyWindow();
    // Ended with Enter or Escape the window is gone with its player still open: let it go now.
    ReleasePlayer();
}

bool CMainDlg::Create() {
    if (m_pDlg) {
        return true;
    }
    m_pDlg = m_platform.dialogs.CreateDialog(res::IDD_MAIN, kNoWindow, *this);
    if (!m_pDlg) {
        return false;
    }
    m_sliderSeek.Attach(m_pDlg.get(), res::IDC_SEEK);
    OnInitDialog();
    // A file dropped onto the window opens as one chosen with "Open WAV".
    m_pDlg->AcceptFileDrops([this](const std::string& path) { OpenSourceFile(path); });
    return true;
}

int CMainDlg::DoModal() {
    if (!Create()) {
        return -1;
    }
    // Posted, so that it runs in the modal loop with the window on the screen: its boxes, if any,
    // then stand in front of the window as they do for "Open WAV".
    if (!m_app.m_strStartupFile.empty()) {
        std::weak_ptr<CMainDlg*> weak = m_self;
        m_platform.events.Post([weak] {
            if (auto self = weak.lock(); self && (*self)->m_pDlg) {
                (*self)->OnOpenStartupFile();
            }
        });
    }
    const int result = m_platform.dialogs.RunModal(*m_pDlg);
    DestroyWindow();
    return result;
}

void CMainDlg::DestroyWindow() {
    // Moved out first, so that WM_DESTROY, delivered while the window goes, finds no window left.
    std::unique_ptr<DialogWindow> window = std::move(m_pDlg);
    m_sliderSeek.Attach(nullptr, 0);
    window.reset();
}

std::intptr_t CMainDlg::HandleMessage(WindowHandle /*window*/, const Message& message) {
    if (!m_pDlg) {
        return 0;
    }
    for (const MessageMapEntry& entry : kMessageMap) {
        if (Matches(entry, message)) {
            return entry.handler(*this, message);
        }
    }
    // What the dialog does by itself with what the table leaves.
    if (message.id == WM_COMMAND && CommandCode(message.wParam) == BN_CLICKED) {
        if (CommandId(message.wParam) == IDOK) {
            OnOK();
        } else if (CommandId(message.wParam) == IDCANCEL) {
            OnCancel();
        }
    }
    return 0;
}

void CMainDlg::OnSysCommand(unsigned nID, std::intptr_t /*lParam*/) {
    if ((nID & 0xFFF0) == res::IDM_ABOUTBOX) {
        CAboutDlg about(m_platform, Handle());
        about.DoModal();
    } else if ((nID & 0xFFF0) == SC_CLOSE) {
        HandleMessage(Handle(), Message{WM_CLOSE, 0, 0});
    }
}

void CMainDlg::OnPaint() {
    // A minimized window shows the icon that the window system draws for it; otherwise every
    // repaint refreshes the position readout and the seek slider.
    if (!m_pDlg->IsIconic()) {
        UpdatePosition();
    }
}

int CMainDlg::OnQueryDragIcon() {
    return res::IDR_MAINFRAME;
}

void CMainDlg::OnClose() {
    m_platform.settings.WriteProfileString("Option", "output_folder", m_strOutputFolder);
    DestroyPlayer();
    OnCancel();
}

void CMainDlg::OnDestroy() {}

void CMainDlg::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    m_pDlg->EndDialog(IDOK);
}

void CMainDlg::OnCancel() {
    m_pDlg->EndDialog(IDCANCEL);
}

}  // namespace korvane
