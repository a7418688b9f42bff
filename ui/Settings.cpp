/*
 * Reads and writes the program's settings through one IniFile, created at DefaultIniPath on first
 * use unless SetIniFilePath has already replaced it. Each Read function passes its fallback to the
 * IniFile, and each Write function stores under the same section and key its Read uses. The
 * settings live in the Operation, Search and Window sections and in one section per dialog for its
 * size. FontToString and StringToFont convert a font to and from a "family,points,bold,italic"
 * descriptor.
 */
#include "ui/Settings.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/PathString.h"
#include "support/TextUtil.h"

namespace {

std::unique_ptr<IniFile>& IniInstance() {
    // The IniFile is created on the first GetIniFile call. SetIniFilePath replaces it, which
    // destroys the previous one.
    static std::unique_ptr<IniFile> ini;
    return ini;
}

}  // namespace

std::string DefaultIniPath() {
    const QString exe = QCoreApplication::applicationFilePath();
    const QString dir = QFileInfo(exe).absolutePath();
    // An installed program keeps them in the user's configuration also where
    // it could write beside itself (run by root): that folder holds programs,
    // and a file left there would outlive the package's removal.
    const bool installed = QFileInfo(dir) == QFileInfo(QString::fromUtf8(MEMO_INSTALL_BINDIR));
    // The settings go beside the program only when its path is known, it is not the installed
    // copy, and this process may write to its folder. The file is then the program's own path with
    // its extension set to "ini".
    if (!exe.isEmpty() && !installed && ::access(QFile::encodeName(dir).constData(), W_OK) == 0) {
        path_string path(QFile::encodeName(exe).toStdString());
        path.set_extension("ini");
        return path;
    }
    // An installed program cannot write beside itself.
    const QString config =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/brolteck-memo";
    // The folder is created here so the IniFile can write into it. Whether mkpath succeeds is not
    // checked.
    QDir().mkpath(config);
    return QFile::encodeName(config + "/brolteck-memo.ini").toStdString();
}

IniFile& GetIniFile() {
    auto& ini = IniInstance();
    if (!ini) {
        ini = std::make_unique<IniFile>(DefaultIniPath());
    }
    return *ini;
}

void SetIniFilePath(const std::string& path) {
    IniInstance() = std::make_unique<IniFile>(path);
}

bool ReadSaveAlways() {
    return GetIniFile().ReadBool("Operation", "SaveAlways", false);
}

bool ReadNumericOrder() {
    return GetIniFile().ReadBool("Operation", "NumericOrder", false);
}

void WriteNumericOrder(bool byValue) {
    GetIniFile().WriteBool("Operation", "NumericOrder", byValue);
}

TextEncoding ReadNewBookEncoding() {
    // A book is created in Cp932 when the key is missing or its value does not parse as an
    // encoding.
    TextEncoding encoding = TextEncoding::Cp932;
    if (!text_encoding::Parse(GetIniFile().ReadString("Operation", "NewBookEncoding", ""),
                              encoding)) {
        return TextEncoding::Cp932;
    }
    return encoding;
}

void WriteNewBookEncoding(TextEncoding encoding) {
    GetIniFile().WriteString("Operation", "NewBookEncoding", text_encoding::Name(encoding));
}

bool ReadOpenLastFile() {
    return GetIniFile().ReadBool("Operation", "OpenLastFile", false);
}

void WriteOperationOptions(bool openLastFile, bool saveAlways) {
    IniFile& ini = GetIniFile();
    ini.WriteBool("Operation", "OpenLastFile", openLastFile);
    ini.WriteBool("Operation", "SaveAlways", saveAlways);
}

SearchSwitches ReadSearchSwitches() {
    const IniFile& ini = GetIniFile();
    return {ini.ReadBool("Search", "Loose", false), ini.ReadBool("Search", "Romaji", false)};
}

void WriteSearchSwitches(const SearchSwitches& switches) {
    IniFile& ini = GetIniFile();
    ini.WriteBool("Search", "Loose", switches.loose);
    ini.WriteBool("Search", "Romaji", switches.romaji);
}

namespace {

const char kWindow[] = "Window";

// For example, index 2 gives the key "Font2".
std::string FontKey(int index) {
    return "Font" + std::to_string(index);
}

}  // namespace

QString ReadFontDescriptor(int index, const QString& fallback) {
    return QString::fromStdString(
        GetIniFile().ReadString(kWindow, FontKey(index), fallback.toStdString()));
}

void WriteFontDescriptor(int index, const QString& descriptor) {
    GetIniFile().WriteString(kWindow, FontKey(index), descriptor.toStdString());
}

WindowLayout ReadWindowLayout(const WindowLayout& fallback) {
    const IniFile& ini = GetIniFile();
    // Each field falls back to its own value in fallback, so a file that lacks one key still keeps
    // the others.
    return {ini.ReadInteger(kWindow, "EntryWordWidth", fallback.listWidth),
            ini.ReadBool(kWindow, "ShowBasicToolBar", fallback.showToolBar),
            ini.ReadBool(kWindow, "ShowStatusBar", fallback.showStatusBar)};
}

void WriteWindowLayout(const WindowLayout& layout) {
    IniFile& ini = GetIniFile();
    ini.WriteInteger(kWindow, "EntryWordWidth", layout.listWidth);
    ini.WriteBool(kWindow, "ShowBasicToolBar", layout.showToolBar);
    ini.WriteBool(kWindow, "ShowStatusBar", layout.showStatusBar);
}

QSize ReadDialogSize(const char* section, QSize fallback) {
    const IniFile& ini = GetIniFile();
    return {ini.ReadInteger(section, "Width", fallback.width()),
            ini.ReadInteger(section, "Height", fallback.height())};
}

void WriteDialogSize(const char* section, QSize size) {
    IniFile& ini = GetIniFile();
    ini.WriteInteger(section, "Width", size.width());
    ini.WriteInteger(section, "Height", size.height());
}

QString FontToString(const QFont& font) {
    // For example, a 10 pt bold, upright font of family "Sans" becomes "Sans,10,1,0".
    return QString("%1,%2,%3,%4")
        .arg(font.family())
        .arg(font.pointSize())
        .arg(font.bold() ? 1 : 0)
        .arg(font.italic() ? 1 : 0);
}

namespace {

// The decimal number at the start of `field` (blanks before it skipped,
// anything after it ignored); 0 when there is none.
int LeadingNumber(const std::string& field) {
    // Only spaces and tabs count as blanks, so " 12" reads as 12 while "\n12" reads as 0.
    std::size_t i = field.find_first_not_of(" \t");
    if (i == std::string::npos) {
        return 0;
    }
    const char* begin = field.c_str() + i;
    char* end = nullptr;
    // strtol also accepts a sign and stops at the first character that is not a digit, so "-3"
    // gives −3 and "12pt" gives 12.
    long value = std::strtol(begin, &end, 10);
    if (end == begin) {
        return 0;
    }
    // long may be wider than int, so the value is clamped first. For example, "99999999999"
    // becomes INT_MAX rather than wrapping around.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace

void StringToFont(const QString& text, QFont& font) {
    std::vector<std::string> fields;
    split_string(text.toStdString(), ',', fields);
    // The first field is taken whole as the family.
    font.setFamily(QString::fromStdString(fields[0]));
    if (fields.size() > 1) {
        // Size 0 stands for the system's default height. Beyond that, a
        // hand-edited giant size is capped so that drawing stays possible.
        constexpr int kMaxPoints = 1000;
        int points = LeadingNumber(fields[1]);
        // A size that is zero, negative or unreadable takes the application font's size. When that
        // size is not in points (Qt then reports -1), the fallback is 9.
        if (points <= 0) {
            points = QApplication::font().pointSize() > 0 ? QApplication::font().pointSize() : 9;
        }
        // For example, "5000" is capped to 1000 points.
        font.setPointSize(std::min(points, kMaxPoints));
    }
    if (fields.size() > 2) {
        // Any nonzero leading number turns bold on, so "1" or "2" gives bold, while "0" or "x"
        // does not.
        font.setBold(LeadingNumber(fields[2]) != 0);
    }
    if (fields.size() > 3) {
        font.setItalic(LeadingNumber(fields[3]) != 0);
    }
}
