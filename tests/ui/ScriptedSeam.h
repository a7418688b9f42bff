#pragma once

// The seam as a test answers it: scripted answers for every question the
// window asks, and a record of what it showed and started.

#include <gtest/gtest.h>

#include <QFont>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/UiSeam.h"

class ScriptedSeam : public UiSeam {
  public:
    struct Shown {
        QString text;
        unsigned style;
        QString details;
        QStringList choices;  // the buttons of a choice (Choose), else empty
        int defaultChoice = -1;
        QWidget* parent = nullptr;
        bool parentOnScreen = false;  // the parent window was exposed then
    };

    // An answer to a choice that presses its default button (Enter).
    static constexpr int kEnter = -1;

    ScriptedSeam() { SetSeam(this); }
    ~ScriptedSeam() override { SetSeam(nullptr); }

    int MessageBox(QWidget* parent, const QString&, const QString& text, unsigned style,
                   const QString& details) override {
        shown.push_back({text, style, details, {}, -1, parent, OnScreen(parent)});
        if ((style & 0x0F) == MB_OK) {
            return IDOK;
        }
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return IDCANCEL;
        }
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    int Choose(QWidget* parent, const QString&, const QString& text, const QString& details,
               const QStringList& choices, int defaultChoice, int escapeChoice) override {
        shown.push_back(
            {text, MB_ICONQUESTION, details, choices, defaultChoice, parent, OnScreen(parent)});
        if (whileChoosing) {
            whileChoosing();  // what happens while the user reads the question
        }
        if (chosen.empty()) {
            ADD_FAILURE() << "unexpected choice: " << text.toStdString();
            return escapeChoice;
        }
        const int answer = chosen.front();
        chosen.pop_front();
        return answer == kEnter ? defaultChoice : answer;
    }

    QString GetOpenFileName(QWidget*, const QString& filter) override {
        filters << filter;
        return Next(openNames);
    }

    QString GetSaveFileName(QWidget*, const QString& presetPath, const QString& filter,
                            int* filterIndex) override {
        filters << filter;
        savePresets << presetPath;
        saveFilterPresets.push_back(filterIndex ? *filterIndex : -1);
        if (filterIndex && !saveFilters.empty()) {
            *filterIndex = saveFilters.front();
            saveFilters.pop_front();
        }
        return Next(saveNames);
    }

    bool ChooseFont(QWidget*, QFont& font) override {
        fontDialogStart.push_back(font);
        if (fonts.empty() || !fonts.front()) {
            if (!fonts.empty()) {
                fonts.pop_front();
            }
            return false;
        }
        font = *fonts.front();
        fonts.pop_front();
        return true;
    }

    // Paints the pages into `printFile` as a PDF, when set, as a printer
    // would; the print dialog's answer is `printAnswer`.
    bool Print(QWidget*, const QString& title,
               const std::function<bool(QPagedPaintDevice&)>& paint) override {
        printTitles << title;
        if (printFile.isEmpty()) {
            return printAnswer;
        }
        QPdfWriter pdf(printFile);
        return paint(pdf) && printAnswer;
    }

    void Beep() override { ++beeps; }

    bool ShellOpen(QWidget*, const QString& target, QString* error) override {
        opened << target;
        if (!openError.isEmpty()) {
            *error = openError;
            return false;
        }
        return true;
    }

    bool StartDetached(const QString& program, const QStringList& arguments) override {
        started.emplace_back(program, arguments);
        return true;
    }

    // Forgets what was shown and drops unused answers.
    void Reset() {
        shown.clear();
        answers.clear();
        chosen.clear();
        openNames.clear();
        saveNames.clear();
        savePresets.clear();
        saveFilters.clear();
        saveFilterPresets.clear();
        started.clear();
        whileChoosing = nullptr;
    }

    // The texts shown, in order.
    QStringList Texts() const {
        QStringList texts;
        for (const Shown& s : shown) {
            texts << s.text;
        }
        return texts;
    }

    std::vector<Shown> shown;
    std::deque<int> answers;
    std::deque<int> chosen;               // answers to choices: button indexes, or kEnter
    std::function<void()> whileChoosing;  // runs while a choice is shown
    std::deque<QString> openNames;        // an empty name cancels
    std::deque<QString> saveNames;
    QStringList savePresets;
    std::deque<int> saveFilters;             // the save dialog's filter chosen; none: as shown
    std::vector<int> saveFilterPresets;      // the filter each save dialog showed first (-1: none)
    QStringList filters;                     // of the file dialogs, in order
    std::deque<std::optional<QFont>> fonts;  // nullopt cancels
    std::vector<QFont> fontDialogStart;
    std::vector<std::pair<QString, QStringList>> started;
    int beeps = 0;
    QStringList printTitles;  // of the print dialogs shown
    QString printFile;        // where a print goes, as a PDF
    bool printAnswer = true;
    QStringList opened;  // targets handed to the desktop
    QString openError;   // when set, opening fails with it

  private:
    static bool OnScreen(const QWidget* widget) {
        const QWindow* handle = widget ? widget->window()->windowHandle() : nullptr;
        return handle && handle->isExposed();
    }
    static QString Next(std::deque<QString>& names) {
        if (names.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return {};
        }
        QString name = names.front();
        names.pop_front();
        return name;
    }
};
