/*
 * Keeps the window's placement, splitter width, bar visibility and two font descriptors in the ini
 * file's "Window" section, and runs the settings dialog. LoadWindowSettings places and sizes the
 * window from stored outer bounds; if the frame's size is not known yet, the wanted outer size
 * waits in pendingOuterSize until AppIdle can subtract the frame. AppMinimize and AppRestore only
 * set flags; AppIdle then records the normal bounds, and SaveWindowSettings writes those recorded
 * bounds rather than the current geometry.
 */
#include "app/AppForm.h"

#include <QCheckBox>
#include <QListView>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <climits>

#include "app/Settings.h"
#include "app/UiSeam.h"
#include "dialogs/BmDSttng.h"
#include "support/CenterOverForm.h"

namespace {
const char kWindow[] = "Window";

// Index 0 gives "Font0" and index 1 "Font1", the two keys the settings dialog reads and writes.
std::string FontKey(int index) {
    return "Font" + std::to_string(index);
}
}  // namespace

QString TBroltMemoAppForm::ReadFontSetting(int index) const {
    // With no stored descriptor, the window's current font is the fallback.
    const std::string value =
        GetIniFile().ReadString(kWindow, FontKey(index), FontToString(font()).toStdString());
    return QString::fromStdString(value);
}

void TBroltMemoAppForm::RecordNormalBounds() {
    const QRect outer = frameGeometry();
    // Kept as outer edges, so the saved width is right minus left.
    normalBounds = {outer.left(), outer.top(), outer.left() + outer.width(),
                    outer.top() + outer.height()};
}

void TBroltMemoAppForm::LoadWindowSettings() {
    const IniFile& ini = GetIniFile();
    // Where no number is stored the desktop places the window.
    constexpr int kNone = INT_MIN;
    const QRect outer = frameGeometry();
    const int left = ini.ReadInteger(kWindow, "Left", kNone);
    const int top = ini.ReadInteger(kWindow, "Top", kNone);
    // If only one of Left and Top is stored, the other coordinate stays where it is.
    if (left != kNone || top != kNone) {
        move(left != kNone ? left : outer.left(), top != kNone ? top : outer.top());
    }
    // Width and Height are outer sizes; the frame's share is what the window
    // adds around its client area.
    const int width = ini.ReadInteger(kWindow, "Width", kNone);
    const int height = ini.ReadInteger(kWindow, "Height", kNone);
    if (width != kNone || height != kNone) {
        const QSize size(width != kNone ? width : outer.width(),
                         height != kNone ? height : outer.height());
        // Outer size minus client size. For example, outer 800x600 and client 784x561 give a frame
        // of 16x39, so a stored 1000x700 resizes the client to 984x661.
        const QSize frame = outer.size() - geometry().size();
        resize((size - frame).expandedTo(QSize(1, 1)));
        // A null frame means the window has no frame yet. The outer size is kept so AppIdle can
        // redo the resize once the frame is known.
        if (frame.isNull()) {
            pendingOuterSize = size;
        }
    }

    const int client = geometry().width();
    // The list defaults to a third of the client width. It is clamped to at least 16 and leaves 16
    // plus the handle for the memo; with client 900 and handle 5 the range is 16 to 879.
    const int list = std::clamp(ini.ReadInteger(kWindow, "EntryWordWidth", client / 3), 16,
                                std::max(16, client - 16 - spltEntry->handleWidth()));
    spltEntry->setSizes({list, std::max(16, client - list - spltEntry->handleWidth())});
    RecordNormalBounds();

    tbBasic->setVisible(ini.ReadBool(kWindow, "ShowBasicToolBar", !tbBasic->isHidden()));
    statusBar()->setVisible(ini.ReadBool(kWindow, "ShowStatusBar", !statusBar()->isHidden()));

    const std::string state = ini.ReadString(kWindow, "WindowState", "Normal");
    if (state == "Maximized") {
        setWindowState(Qt::WindowMaximized);
    } else if (state == "Minimized") {
        // Restoring shows the window maximized or normal, as it was.
        const bool maximized = ini.ReadBool(kWindow, "RestoreMaximize", false);
        setWindowState(Qt::WindowMinimized | (maximized ? Qt::WindowMaximized : Qt::WindowNoState));
        // This keeps SaveWindowSettings writing "Minimized" until AppRestore clears the flag.
        appMinimized = true;
    } else {
        setWindowState(Qt::WindowNoState);
    }
}

void TBroltMemoAppForm::SaveWindowSettings() {
    IniFile& ini = GetIniFile();
    const Qt::WindowStates state = windowState();
    // A minimized flag wins over the window state; in full screen no WindowState is written, so
    // the stored one stays.
    if (appMinimized) {
        ini.WriteString(kWindow, "WindowState", "Minimized");
    } else if (state & Qt::WindowMaximized) {
        ini.WriteString(kWindow, "WindowState", "Maximized");
    } else if (!(state & Qt::WindowFullScreen)) {
        ini.WriteString(kWindow, "WindowState", "Normal");
    }
    ini.WriteBool(kWindow, "RestoreMaximize", state & Qt::WindowMaximized);
    ini.WriteInteger(kWindow, "Left", normalBounds.left);
    ini.WriteInteger(kWindow, "Top", normalBounds.top);
    ini.WriteInteger(kWindow, "Width", normalBounds.right - normalBounds.left);
    ini.WriteInteger(kWindow, "Height", normalBounds.bottom - normalBounds.top);
    // The list's own width, which LoadWindowSettings reads back as the splitter's first size.
    ini.WriteInteger(kWindow, "EntryWordWidth", treeEntryWord->width());
    ini.WriteBool(kWindow, "ShowBasicToolBar", !tbBasic->isHidden());
    ini.WriteBool(kWindow, "ShowStatusBar", !statusBar()->isHidden());
}

void TBroltMemoAppForm::AppIdle() {
    // Runs on every idle turn until a frame exists, and only in the normal state.
    if (pendingOuterSize.isValid() && isVisible() && windowState() == Qt::WindowNoState) {
        const QSize frame = frameGeometry().size() - geometry().size();
        if (!frame.isNull()) {
            resize((pendingOuterSize - frame).expandedTo(QSize(1, 1)));
            pendingOuterSize = QSize();
        }
    }
    if (boundsChanged) {
        // Bounds are recorded only in the normal state, so maximizing or minimizing never
        // overwrites the saved normal bounds.
        if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
            !appMinimized) {
            RecordNormalBounds();
        }
        boundsChanged = false;
    }
}

void TBroltMemoAppForm::AppMinimize() {
    appMinimized = true;
    boundsChanged = true;
}

void TBroltMemoAppForm::AppRestore() {
    boundsChanged = true;
    appMinimized = false;
}

void TBroltMemoAppForm::SettingItemClick() {
    TSettingDlg dialog(this);
    for (int index = 0; index < 2; ++index) {
        dialog.SetFontDescriptor(index, ReadFontSetting(index));
    }
    dialog.chkOpenLastFile->setChecked(ReadOpenLastFile());
    dialog.chkSaveAlways->setChecked(ReadSaveAlways());
    center_over_form(this, &dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // A failed write shows the error, and the fonts are applied only when every write succeeded.
    try {
        IniFile& ini = GetIniFile();
        for (int index = 0; index < 2; ++index) {
            ini.WriteString(kWindow, FontKey(index), dialog.GetFontDescriptor(index).toStdString());
        }
        ini.WriteBool("Operation", "OpenLastFile", dialog.chkOpenLastFile->isChecked());
        ini.WriteBool("Operation", "SaveAlways", dialog.chkSaveAlways->isChecked());
        ApplyFonts();
    } catch (const IniFile::Error& e) {
        ShowException(e);
    }
}
