/*
 * Builds the settings dialog at fixed pixel positions and keeps one font descriptor string per
 * font item, which the caller fills and reads through Set/GetFontDescriptor. Picking an item or
 * showing the dialog redraws the sample label in that item's font. The edit button opens a font
 * chooser through Seam(), starting from the item's stored font, and stores an accepted choice back
 * as that item's descriptor. The encoding combo box maps index 0 to Cp932 and index 1 to Utf8.
 */
#include "dialogs/BmDSttng.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <iterator>

#include "dialogs/DialogButtons.h"
#include "dialogs/DialogFont.h"
#include "ui/MessageBoxes.h"
#include "ui/Settings.h"

TSettingDlg::TSettingDlg(QWidget* owner) : QDialog(owner), dlgFont(DialogFont()) {
    setObjectName("SettingDlg");
    setWindowTitle("設定");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(DialogFont());
    setFixedSize(381, 404);

    auto* grpShow = new QGroupBox("フォント", this);
    grpShow->setGeometry(8, 8, 365, 153);
    auto* label1 = new QLabel("項目(&I):", grpShow);
    label1->setGeometry(8, 24, 54, 16);
    cmbFontItem = new QComboBox(grpShow);
    cmbFontItem->setObjectName("cmbFontItem");
    cmbFontItem->setGeometry(64, 20, 197, 22);
    cmbFontItem->addItems({"見出し", "内容"});
    label1->setBuddy(cmbFontItem);
    btnEditFont = new QPushButton("設定(&S)...", grpShow);
    btnEditFont->setObjectName("btnEditFont");
    btnEditFont->setGeometry(268, 18, 88, 24);
    btnEditFont->setAutoDefault(false);
    auto* label2 = new QLabel("サンプル:", grpShow);
    label2->setGeometry(8, 52, 100, 16);
    auto* bevel1 = new QFrame(grpShow);
    bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel1->setGeometry(8, 68, 349, 75);
    lblFontSample = new QLabel("のフォント", grpShow);
    lblFontSample->setObjectName("lblFontSample");
    lblFontSample->setGeometry(12, 74, 341, 65);
    lblFontSample->setAlignment(Qt::AlignCenter);
    lblFontSample->setTextFormat(Qt::PlainText);
    lblFontSample->setFont(DialogFont());

    auto* grpRun = new QGroupBox("起動", this);
    grpRun->setGeometry(8, 166, 365, 47);
    chkOpenLastFile = new QCheckBox("最後に開いていたファイルを開く(&O)", grpRun);
    chkOpenLastFile->setObjectName("chkOpenLastFile");
    chkOpenLastFile->setGeometry(8, 20, 345, 20);

    auto* grpSave = new QGroupBox("保存", this);
    grpSave->setGeometry(8, 218, 365, 47);
    chkSaveAlways = new QCheckBox("変更は問いあわせずに保存する(&C)", grpSave);
    chkSaveAlways->setObjectName("chkSaveAlways");
    chkSaveAlways->setGeometry(8, 20, 345, 20);

    auto* grpOrder = new QGroupBox("並べ方", this);
    grpOrder->setGeometry(8, 270, 365, 47);
    chkNumericOrder =
        new QCheckBox("数字は数の大きさの順に並べる（外部2 を 外部10 より前に）(&N)", grpOrder);
    chkNumericOrder->setObjectName("chkNumericOrder");
    chkNumericOrder->setGeometry(8, 20, 345, 20);

    auto* grpNew = new QGroupBox("新規", this);
    grpNew->setGeometry(8, 322, 365, 47);
    auto* label3 = new QLabel("新しいブックの文字コード(&E):", grpNew);
    label3->setGeometry(8, 22, 190, 16);
    cmbNewBookEncoding = new QComboBox(grpNew);
    cmbNewBookEncoding->setObjectName("cmbNewBookEncoding");
    cmbNewBookEncoding->setGeometry(200, 18, 156, 22);
    // In the order of TextEncoding.
    cmbNewBookEncoding->addItems(
        {text_encoding::Name(TextEncoding::Cp932), text_encoding::Name(TextEncoding::Utf8)});
    cmbNewBookEncoding->setToolTip(
        "Shift_JIS: これまでのブックと同じ形式。絵文字や 𠮷 などは保存できません。\n"
        "UTF-8: どの文字も保存できます。Linux のほかのプログラムもそのまま読めます。");
    label3->setBuddy(cmbNewBookEncoding);

    MakeOkCancelButtons(this, btnOK, btnCancel);
    btnOK->setGeometry(188, 374, 88, 24);
    btnCancel->setGeometry(284, 374, 88, 24);

    // Each widget is chained to the next in this array, so the 8 entries give 7 setTabOrder calls.
    QWidget* order[] = {cmbFontItem,     btnEditFont,        chkOpenLastFile, chkSaveAlways,
                        chkNumericOrder, cmbNewBookEncoding, btnOK,           btnCancel};
    for (std::size_t k = 0; k + 1 < std::size(order); ++k) {
        setTabOrder(order[k], order[k + 1]);
    }

    cmbFontItem->setCurrentIndex(0);
    // One empty descriptor per combo item (two) gives Set/GetFontDescriptor a slot for each item
    // before the caller fills them.
    fontDescriptors = QStringList(cmbFontItem->count(), QString());
    // The label's starting text becomes the suffix, so item 0 shows "見出し" + "のフォント".
    sampleSuffix = lblFontSample->text();
    connect(cmbFontItem, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
    connect(btnEditFont, &QPushButton::clicked, this, [this] { btnEditFontClick(); });
}

// Any index but 1, including -1 for no selection, reads as Cp932.
TextEncoding TSettingDlg::NewBookEncoding() const {
    return cmbNewBookEncoding->currentIndex() == 1 ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

void TSettingDlg::SetNewBookEncoding(TextEncoding encoding) {
    cmbNewBookEncoding->setCurrentIndex(encoding == TextEncoding::Utf8 ? 1 : 0);
}

void TSettingDlg::SetFontDescriptor(int index, const QString& descriptor) {
    // An index outside 0..count-1 is ignored, so only the two existing items can be set.
    if (index >= 0 && index < fontDescriptors.size()) {
        fontDescriptors[index] = descriptor;
    }
}

void TSettingDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Redrawn on each show because the caller puts the descriptors in after the constructor has
    // run.
    UpdateSample();
}

void TSettingDlg::UpdateSample() {
    const int item = cmbFontItem->currentIndex();
    lblFontSample->setText(cmbFontItem->currentText() + sampleSuffix);
    const QString descriptor = GetFontDescriptor(item);
    // With an empty descriptor the label keeps whatever font it last had.
    if (!descriptor.isEmpty()) {
        QFont sample = lblFontSample->font();
        // StringToFont changes `sample` in place, starting from the label's current font.
        StringToFont(descriptor, sample);
        lblFontSample->setFont(sample);
    }
}

void TSettingDlg::btnEditFontClick() {
    const int item = cmbFontItem->currentIndex();
    // With no stored descriptor the chooser starts from the font last chosen here, or the dialog
    // font the first time.
    if (!GetFontDescriptor(item).isEmpty()) {
        StringToFont(GetFontDescriptor(item), dlgFont);
    }
    QFont chosen = dlgFont;
    // The chooser edits a copy, so a cancelled choice leaves dlgFont, the descriptor and the
    // sample as they were.
    if (!Seam().ChooseFont(this, chosen)) {
        return;
    }
    dlgFont = chosen;
    // Stored under the item that was current when the button was pressed.
    SetFontDescriptor(item, FontToString(chosen));
    UpdateSample();
}
