#pragma once

// The program's resources as data: dialog templates (the main window's controls with their
// bindings to its typed view), the preview window's menu, strings and icon ids. The window logic
// hands them to the platform, which builds windows from them; the logic and the tests use the ids.

#include <span>
#include <string>
#include <string_view>

#include "platform/DialogTemplate.h"
#include "platform/MainWindow.h"

namespace korvane::res {

// The template types are the platform's (platform/DialogTemplate.h), spelled res:: here too.
using namespace korvane::form;

// Resource ids.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDR_MAINFRAME = kApplicationIcon;  // the application icon
inline constexpr int IDR_PREVIEW_MENU = 130;

// Window-menu command of the About item.
inline constexpr unsigned IDM_ABOUTBOX = 0x10;

// Commands of the preview window's menu.
inline constexpr unsigned ID_PREVIEW_PLAY = 32771;
inline constexpr unsigned ID_PREVIEW_PAUSE = 32772;
inline constexpr unsigned ID_PREVIEW_STOP = 32773;
inline constexpr unsigned ID_PREVIEW_CLOSE = 32774;
inline constexpr unsigned ID_PREVIEW_FULL_SCREEN = 32775;
inline constexpr unsigned ID_PREVIEW_NORMAL_SIZE = 32776;

// Controls of the main dialog.
inline constexpr int IDC_OPEN_WAV = 1000;
inline constexpr int IDC_TITLE = 1001;
inline constexpr int IDC_START_HOUR = 1003;
inline constexpr int IDC_START_MINUTE = 1004;
inline constexpr int IDC_START_SECOND = 1005;
inline constexpr int IDC_END_HOUR = 1006;
inline constexpr int IDC_END_MINUTE = 1007;
inline constexpr int IDC_END_SECOND = 1008;
inline constexpr int IDC_START_BY_SAMPLE = 1009;
inline constexpr int IDC_OUTPUT_FILE = 1010;
inline constexpr int IDC_PLAY = 1011;
inline constexpr int IDC_SEEK = 1012;
inline constexpr int IDC_PAUSE = 1013;
inline constexpr int IDC_STOP = 1014;
inline constexpr int IDC_POSITION = 1015;
inline constexpr int IDC_START_TIME = 1016;
inline constexpr int IDC_END_TIME = 1017;
inline constexpr int IDC_SPLIT_COUNT = 1018;
inline constexpr int IDC_START_BY_SIZE = 1019;
inline constexpr int IDC_EACH_SIZE = 1020;
inline constexpr int IDC_OUTPUT_FOLDER = 1021;
inline constexpr int IDC_SPLIT_COUNT_SPIN = 1025;
inline constexpr int IDC_BROWSE_FOLDER = 1026;
inline constexpr int IDC_SPLIT_SECONDS = 1027;
inline constexpr int IDC_SPLIT_SECONDS_SPIN = 1028;
inline constexpr int IDC_START_BY_TIME = 1029;
inline constexpr int IDC_MODE_BY_SAMPLE = 1030;
inline constexpr int IDC_MODE_BY_SIZE = 1031;
inline constexpr int IDC_MODE_BY_TIME = 1032;
inline constexpr int IDC_BROWSE_OUTPUT_FILE = 1033;
inline constexpr int IDC_OUTPUT_FILE_LABEL = 1037;
inline constexpr int IDC_START_SEP1 = 1038;
inline constexpr int IDC_START_SEP2 = 1039;
inline constexpr int IDC_END_SEP1 = 1040;
inline constexpr int IDC_END_SEP2 = 1041;
inline constexpr int IDC_SPLIT_COUNT_LABEL = 1042;
inline constexpr int IDC_EACH_SIZE_LABEL = 1043;
inline constexpr int IDC_SPLIT_SECONDS_LABEL = 1044;
inline constexpr int IDC_OUTPUT_FOLDER_LABEL = 1045;
inline constexpr int IDC_SECONDS_LABEL = 1046;
inline constexpr int IDC_HOMEPAGE = 1048;
inline constexpr int IDC_HELP = 1049;
inline constexpr int IDC_CLOSE_FILE = 1053;
inline constexpr int IDC_WAVEFORM = 1060;
inline constexpr int IDC_MARKS = 1061;
inline constexpr int IDC_ADD_MARK = 1062;
inline constexpr int IDC_IMPORT_MARKS = 1063;
inline constexpr int IDC_EXPORT_MARKS = 1064;
inline constexpr int IDC_MODE_BY_MARKS = 1065;
inline constexpr int IDC_NAME_TEMPLATE_LABEL = 1066;
inline constexpr int IDC_NAME_TEMPLATE = 1067;
inline constexpr int IDC_START_BY_MARKS = 1068;
inline constexpr int IDC_FIND_SILENCES = 1069;
inline constexpr int IDC_SAVE_MARKS = 1070;
inline constexpr int IDC_SAVE_MARKS_COPY = 1071;
inline constexpr int IDC_ADD_REGION = 1072;
inline constexpr int IDC_CLEAR_MARKS = 1073;
inline constexpr int IDC_STATIC = kNoId;  // a control without an id

// Controls of the About box.
inline constexpr int IDC_ABOUT_OK = 1;
inline constexpr int IDC_ABOUT_WEB = 1050;

// nullptr when there is no such template.
const DialogTemplate* FindDialogTemplate(int id);
std::span<const MenuItemTemplate> PreviewMenu();
// Empty when there is no such string.
std::string_view LoadString(int id);

}  // namespace korvane::res
