#include "ui/UiSeam.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "ui/ShellOpen.h"

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const qsizetype open = name.lastIndexOf(" (");
        if (open >= 0 && name.endsWith(')')) {
            name.truncate(open);
        }
        // "*.*" names every file elsewhere; here it would want a dot in the name.
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == "*.*") {
                pattern = "*";
            }
        }
        out << QString("%1 (%2)").arg(name, patterns.join(' '));
    }
    return out.join(";;");
}

namespace {

// The narrowest a message box is.
constexpr int kMinBoxWidth = 360;

// The dialog lists installed families only: a face kept by its name and drawn
// with another (the design font "ＭＳ Ｐゴシック") starts at the family drawn.
QFont FontDialogStart(const QFont& font) {
    QFont start = font;
    start.setFamily(QFontInfo(font).family());
    return start;
}

// Face, size, bold and italic: all a setting keeps of a font.
bool SameFontChoice(const QFont& a, const QFont& b) {
    return a.family() == b.family() && a.pointSize() == b.pointSize() && a.bold() == b.bold() &&
           a.italic() == b.italic();
}

// Room for a box's title and for a path on one line: Qt sizes a box to its
// text, which cuts the title short and breaks a path in the middle of a name.
void GiveRoom(QMessageBox& box) {
    const QFontMetrics metrics(box.font());
    int wanted = std::max(kMinBoxWidth, metrics.horizontalAdvance(box.windowTitle()) + 160);
    for (const QString& line : box.informativeText().split('\n')) {
        wanted = std::max(wanted, metrics.horizontalAdvance(line) + 120);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        wanted = std::min(wanted, screen->availableGeometry().width() * 4 / 5);
    }
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

class QtUiSeam : public UiSeam {
  public:
    int MessageBox(QWidget* parent, const QString& caption, const QString& text, unsigned style,
                   const QString& details) override {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(details);
        switch (style & 0xF0) {
            case MB_ICONQUESTION:
                box.setIcon(QMessageBox::Question);
                break;
            case MB_ICONEXCLAMATION:
                box.setIcon(QMessageBox::Warning);
                break;
            case MB_ICONINFORMATION:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                break;
        }
        const bool noByDefault = (style & MB_DEFBUTTON2) != 0;
        switch (style & 0x0F) {
            case MB_YESNOCANCEL:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
                box.setDefaultButton(noByDefault ? QMessageBox::No : QMessageBox::Yes);
                break;
            case MB_YESNO:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                box.setDefaultButton(noByDefault ? QMessageBox::No : QMessageBox::Yes);
                // Esc answers No: the box has no Cancel of its own.
                box.setEscapeButton(QMessageBox::No);
                break;
            default:
                box.setStandardButtons(QMessageBox::Ok);
                break;
        }
        GiveRoom(box);
        switch (box.exec()) {
            case QMessageBox::Yes:
                return IDYES;
            case QMessageBox::No:
                return IDNO;
            case QMessageBox::Cancel:
                return IDCANCEL;
            default:
                return IDOK;
        }
    }

    int Choose(QWidget* parent, const QString& caption, const QString& text, const QString& details,
               const QStringList& choices, int defaultChoice, int escapeChoice) override {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(details);
        box.setIcon(QMessageBox::Question);
        std::vector<QPushButton*> buttons;
        for (const QString& label : choices) {
            // One role for all: the buttons keep the order given on every desktop.
            buttons.push_back(box.addButton(label, QMessageBox::ActionRole));
        }
        box.setDefaultButton(buttons.at(defaultChoice));
        box.setEscapeButton(buttons.at(escapeChoice));
        GiveRoom(box);
        box.exec();
        const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
        return pressed == buttons.end() ? escapeChoice
                                        : static_cast<int>(pressed - buttons.begin());
    }

    QString GetOpenFileName(QWidget* parent, const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), QtFileFilter(filter));
    }

    QString GetSaveFileName(QWidget* parent, const QString& presetPath, const QString& filter,
                            int* filterIndex) override {
        const QString qtFilter = QtFileFilter(filter);
        const QStringList names = qtFilter.split(";;");
        QString selected = filterIndex ? names.value(*filterIndex) : QString();
        // Qt asks before overwriting and adds no extension of its own.
        const QString chosen =
            QFileDialog::getSaveFileName(parent, QString(), presetPath, qtFilter, &selected);
        if (filterIndex && !chosen.isEmpty()) {
            *filterIndex = static_cast<int>(names.indexOf(selected));
        }
        return chosen;
    }

    bool ChooseFont(QWidget* parent, QFont& font) override {
        QFontDialog dialog(parent);
        dialog.setCurrentFont(FontDialogStart(font));
        // What the dialog made of it: a style the family lacks (bold of a
        // face with one style) shows as the nearest it has.
        const QFont shown = dialog.currentFont();
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        const QFont chosen = dialog.selectedFont();
        if (!SameFontChoice(chosen, shown)) {
            font = chosen;
        }
        return true;
    }

    bool Print(QWidget* parent, const QString& title,
               const std::function<bool(QPagedPaintDevice&)>& paint) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        // The margins of a PDF written by the program (BookPrint.cpp).
        printer.setPageMargins(QMarginsF(18, 18, 18, 14), QPageLayout::Millimeter);
        // The preview's print button opens the print dialog on the same printer.
        QPrintPreviewDialog preview(&printer, parent);
        preview.setWindowTitle(title);
        bool printed = false;
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                         [&](QPrinter* device) { printed = paint(*device); });
        return preview.exec() == QDialog::Accepted && printed;
    }

    void Beep() override { QApplication::beep(); }

    bool ShellOpen(QWidget* parent, const QString& target, QString* error) override {
        return shell_open(parent, target, error);
    }

    bool StartDetached(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};

UiSeam* installed = nullptr;

}  // namespace

UiSeam& Seam() {
    static QtUiSeam qtSeam;
    return installed ? *installed : qtSeam;
}

void SetSeam(UiSeam* seam) {
    installed = seam;
}
