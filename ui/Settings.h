#pragma once

// The program's one settings file and the typed reads over it.

#include <QFont>
#include <QSize>
#include <QString>

#include <string>

#include "support/IniFile.h"
#include "support/TextEncoding.h"

// The settings file: created on first use and kept until the program ends.
IniFile& GetIniFile();
// Where the settings file lives: beside the executable (its name with the
// extension "ini") when that directory is writable and is not the folder the
// program is installed into, else in the user's configuration directory
// ($XDG_CONFIG_HOME/brolteck-memo/brolteck-memo.ini).
std::string DefaultIniPath();
// Points GetIniFile at another file (tests use a temporary one).
void SetIniFilePath(const std::string& path);

// "Operation"/"SaveAlways": answer the unsaved-changes question with Yes.
bool ReadSaveAlways();
// "Operation"/"OpenLastFile": open the most recent file at a plain start.
bool ReadOpenLastFile();
void WriteOperationOptions(bool openLastFile, bool saveAlways);
// "Operation"/"NumericOrder": runs of digits in headwords collate by value.
bool ReadNumericOrder();
void WriteNumericOrder(bool byValue);
// "Operation"/"NewBookEncoding": the encoding of a book made new, by its name
// ("Shift_JIS" or "UTF-8"); Shift-JIS when none or another is stored.
TextEncoding ReadNewBookEncoding();
void WriteNewBookEncoding(TextEncoding encoding);

// "Search"/"Loose" and "Search"/"Romaji": the switches of how search texts
// match (kana, width and case aside; read as romaji too).
struct SearchSwitches {
    bool loose = false;
    bool romaji = false;
};
SearchSwitches ReadSearchSwitches();
void WriteSearchSwitches(const SearchSwitches& switches);

// "Window"/"Font0" (the headword's) and "Font1" (the content's), as
// FontToString gives them; `fallback` where none is stored.
QString ReadFontDescriptor(int index, const QString& fallback);
void WriteFontDescriptor(int index, const QString& descriptor);

// The main window's layout beside its placement: the list's width and
// whether the tool bar and the status bar show.
struct WindowLayout {
    int listWidth;
    bool showToolBar;
    bool showStatusBar;
};
// The stored layout; `fallback` for what is not stored.
WindowLayout ReadWindowLayout(const WindowLayout& fallback);
void WriteWindowLayout(const WindowLayout& layout);

// A dialog's size ("Width" and "Height" of its section); `fallback` where
// none is stored.
QSize ReadDialogSize(const char* section, QSize fallback);
void WriteDialogSize(const char* section, QSize size);

// A font as the text "face,points,bold,italic" (bold and italic 1 or 0).
QString FontToString(const QFont& font);
// Applies such a text to `font`: face, size, bold and italic; fields that
// are missing leave the font as it was, and a size that is no positive
// number gives the application's default size.
void StringToFont(const QString& text, QFont& font);
