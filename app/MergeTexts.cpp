/*
 * Builds the Japanese messages about a save that met a changed book on disk: the conflict question
 * with its button labels and details, the report after a merged save, and the question when
 * encodings differ. ConflictHead and Outcome turn one MergeConflict into the start and end of a
 * line. ConflictList joins at most kListedConflicts such lines, listing heads only when no choice
 * is given and adding each outcome under a choice.
 */
#include "app/MergeTexts.h"

#include "ui/MemoText.h"

namespace {

// A message box lists this many conflicts and counts the rest: a book
// rewritten wholesale must not give a box taller than the screen.
constexpr int kListedConflicts = 15;
// A headword is shown up to this many characters.
constexpr int kShownHeadword = 40;

QString Quoted(std::string_view headword, TextEncoding encoding) {
    QString text = MemoToQString(headword, encoding);
    if (text.size() > kShownHeadword) {
        // A longer headword keeps kShownHeadword characters with the ellipsis: 50 characters
        // become the first 39 plus …, 40 in all.
        text = text.left(kShownHeadword - 1) + u'…';
    }
    return "「" + text + "」";
}

QString KindText(MergeConflict::Kind kind) {
    using Kind = MergeConflict::Kind;
    switch (kind) {
        case Kind::BothChanged:
        // A template conflict reads as changed on both sides; ConflictHead marks it with the
        // template prefix.
        case Kind::Template:
            return "両方で変更";
        case Kind::BothAdded:
            return "両方で追加";
        case Kind::OursChangedTheirsDeleted:
            return "こちらで変更、ディスク上で削除";
        case Kind::OursDeletedTheirsChanged:
            return "こちらで削除、ディスク上で変更";
        // The text after the 1Ah end mark also reads as changed on both sides; its head names that
        // part instead of a headword.
        case Kind::UnreadTail:
            return "両方で変更";
    }
    // Reached only by a value outside the enumeration, which gets an empty string.
    return {};
}

// "・「りんご」（両方で変更）"
QString ConflictHead(const MergeConflict& conflict, TextEncoding encoding) {
    QString what = Quoted(conflict.headword, encoding);
    if (conflict.kind == MergeConflict::Kind::Template) {
        what = "テンプレート" + what;
    } else if (conflict.kind == MergeConflict::Kind::UnreadTail) {
        what = "ファイルの終わりの印 (1Ah) の後の読み込まれない部分";
    }
    return "・" + what + "（" + KindText(conflict.kind) + "）";
}

// What became of a conflict under `choice`.
QString Outcome(const MergeConflict& conflict, ConflictChoice choice, TextEncoding encoding) {
    using Kind = MergeConflict::Kind;
    const QString ours = "こちらの版を残しました";
    const QString theirs = "ディスク上の版を残しました";
    const QString deleted = "削除しました";
    // The deleted version loses unless its side is chosen: under KeepBoth the changed version
    // stays, as it does under the choice of its own side.
    switch (conflict.kind) {
        case Kind::BothChanged:
        case Kind::BothAdded:
            if (choice == ConflictChoice::KeepBoth) {
                // Our version stays under its own headword and the disk's under theirsHeadword,
                // both quoted and shortened.
                return QString("こちらの版を%1に、ディスク上の版を%2に残しました")
                    .arg(Quoted(conflict.headword, encoding),
                         Quoted(conflict.theirsHeadword, encoding));
            }
            return choice == ConflictChoice::KeepOurs ? ours : theirs;
        case Kind::OursChangedTheirsDeleted:
            return choice == ConflictChoice::KeepTheirs ? deleted : ours;
        case Kind::OursDeletedTheirsChanged:
            return choice == ConflictChoice::KeepOurs ? deleted : theirs;
        case Kind::Template:
            if (choice == ConflictChoice::KeepBoth) {
                // Ours remains the template and the disk's version is kept as the memo named
                // theirsHeadword.
                return QString("こちらの版をテンプレートに、ディスク上の版をメモ%1に残しました")
                    .arg(Quoted(conflict.theirsHeadword, encoding));
            }
            return choice == ConflictChoice::KeepOurs ? ours : theirs;
        case Kind::UnreadTail:
            if (choice == ConflictChoice::KeepBoth) {
                return "両方で変更されたため、こちらの版の後にディスク上の版を続けて、"
                       "両方を残しました";
            }
            return choice == ConflictChoice::KeepOurs ? ours : theirs;
    }
    return {};
}

// One line per conflict, at most kListedConflicts of them.
QString ConflictList(const MergeReport& report, const ConflictChoice* choice,
                     TextEncoding encoding) {
    QStringList lines;
    const int count = static_cast<int>(report.conflicts.size());
    // With 20 conflicts, the first 15 are listed and a last line counts the other 5.
    for (int i = 0; i < count && i < kListedConflicts; ++i) {
        const MergeConflict& conflict = report.conflicts[static_cast<std::size_t>(i)];
        lines << (choice ? ConflictHead(conflict, encoding) + ": " +
                               Outcome(conflict, *choice, encoding)
                         : ConflictHead(conflict, encoding));
    }
    if (count > kListedConflicts) {
        lines << QString("ほか %1 件").arg(count - kListedConflicts);
    }
    return lines.join('\n');
}

}  // namespace

QStringList ConflictAnswerLabels() {
    // In the same order as ConflictAnswer's values.
    return {"両方残す", "こちらを優先", "ディスク上を優先", "保存しない"};
}

std::optional<ConflictChoice> ChoiceOf(ConflictAnswer answer) {
    switch (answer) {
        case ConflictAnswer::KeepBoth:
            return ConflictChoice::KeepBoth;
        case ConflictAnswer::KeepOurs:
            return ConflictChoice::KeepOurs;
        case ConflictAnswer::KeepTheirs:
            return ConflictChoice::KeepTheirs;
        case ConflictAnswer::DontSave:
            break;
    }
    return std::nullopt;
}

QString ConflictQuestion(const QString& fileName, const MergeReport& report,
                         TextEncoding encoding) {
    return QString(
               "「%1」は、ほかのプログラムによってディスク上で変更されました。次のメモは、"
               "このウィンドウ（こちら）とディスク上とで違う変更を受けています。\n\n%2\n\n"
               "どちらを残して保存しますか？")
        .arg(fileName, ConflictList(report, nullptr, encoding));
}

QString ConflictQuestionDetails(const MergeReport& report, TextEncoding encoding) {
    QString text =
        "両方残す: こちらの版を元の見出し語に、ディスク上の版を番号を付けた見出し語に"
        "残します。どちらの文章も失われません。\n"
        "こちらを優先: 上のメモのディスク上の版を捨てます。\n"
        "ディスク上を優先: 上のメモのこちらの版を捨てます。";
    for (const MergeConflict& conflict : report.conflicts) {
        // The note is appended once for each such conflict.
        if (conflict.kind == MergeConflict::Kind::UnreadTail) {
            text +=
                "\nファイルの終わりの印 (1Ah) の後の読み込まれない部分は、両方残すと、"
                "こちらの版の後にディスク上の版を続けて残します。";
        }
    }
    // Counts of changes that did not conflict, saved whatever the answer is.
    if (report.fromOurs > 0 || report.fromTheirs > 0) {
        text += QString(
                    "\nそのほかの変更（こちら %1 件、ディスク上 %2 件）は、どれを選んでも"
                    "まとめて保存されます。")
                    .arg(report.fromOurs)
                    .arg(report.fromTheirs);
    }
    // Where each version goes when both are kept: no report follows the answer.
    ConflictChoice both = ConflictChoice::KeepBoth;
    // both is passed by address because ConflictList takes a null pointer to mean heads only.
    text += "\n\n両方残すと:\n" + ConflictList(report, &both, encoding);
    return text;
}

QString MergedText(const QString& fileName) {
    return QString(
               "「%1」は、ほかのプログラムによってディスク上で変更されていました。\n"
               "こちらの変更とディスク上の変更をまとめて保存しました。")
        .arg(fileName);
}

QString MergedDetails(const MergeReport& report, ConflictChoice choice, TextEncoding encoding) {
    QStringList lines;
    // Each count line is added only when its count is above zero.
    if (report.fromOurs > 0) {
        lines << QString("こちらの変更: %1 件").arg(report.fromOurs);
    }
    if (report.fromTheirs > 0) {
        lines << QString("ディスク上の変更: %1 件").arg(report.fromTheirs);
    }
    if (report.same > 0) {
        lines << QString("両方で同じ変更: %1 件").arg(report.same);
    }
    if (!report.conflicts.empty()) {
        // A blank line parts the counts from the list, only when some count line came before it.
        if (!lines.isEmpty()) {
            lines << QString();
        }
        lines << "両方で違う変更があったもの:" << ConflictList(report, &choice, encoding);
    }
    return lines.join('\n');
}

QString EncodingsDifferQuestion(const QString& fileName, TextEncoding ours, TextEncoding theirs) {
    // Equal encodings still come here when this window's book was converted after it was read; the
    // message then says so instead of naming two encodings.
    const QString why =
        ours != theirs
            ? QString("ディスク上のブックの文字コードは %1、このウィンドウのブックは %2 です。")
                  .arg(QString::fromLatin1(text_encoding::Name(theirs)),
                       QString::fromLatin1(text_encoding::Name(ours)))
            : QString("このウィンドウのブックは、読み込んだ後で文字コードを変換しています。");
    return QString(
               "「%1」は、ほかのプログラムによってディスク上で変更されました。\n%2"
               "文字コードの違うブックは、まとめて保存できません。\n\n"
               "別の名前で保存しますか？")
        .arg(fileName, why);
}
