#include "ui/ShellOpen.h"

#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <system_error>

#include "support/Message.h"

namespace {

QString SystemMessage(int code) {
    return QString::fromStdString(std::system_category().message(code));
}

// The shell's report of a helper it tried and did not find, such as
// "/usr/bin/xdg-open: 882: firefox: not found": an opener's attempts on the
// way to its verdict, not the verdict.
bool IsMissingHelperLine(const QString& line) {
    static const QRegularExpression missing(R"(^\S+: \d+: .+: not found$)");
    return missing.match(line).hasMatch();
}

// Runs `program` with `arguments`, no shell between, and waits for its verdict.
bool RunOpener(const QString& program, const QStringList& arguments, int waitMs, QString* error) {
    // Deleted when it ends; one that outlives the wait must not be killed.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // The wait is short, but the user should see that something is happening.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    process->start();
    if (!process->waitForStarted()) {
        // QProcess reports only "No such file or directory" style texts here.
        *error = program + ": " + process->errorString();
        delete process;
        return false;
    }
    if (!process->waitForFinished(waitMs) && process->state() == QProcess::Running) {
        // The handler is at work; the process object goes when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!ok) {
        const QString reason = ShortReason(QString::fromLocal8Bit(process->readAllStandardError()));
        if (!reason.isEmpty()) {
            *error = reason;
        } else if (process->exitStatus() == QProcess::NormalExit) {
            *error = QString("%1: 終了コード %2").arg(program).arg(process->exitCode());
        } else {
            *error = program + ": " + process->errorString();
        }
    }
    delete process;
    return ok;
}

QString AskForProgram(QWidget* parent, const QString& target) {
    const QString shown = target.size() > 200 ? target.left(200) + "…" : target;
    return QInputDialog::getText(parent, QString::fromStdString(Message(MessageId::AppName)),
                                 QString("「%1」を開けませんでした。\n\n"
                                         "開くプログラムの名前かパスを入力してください:")
                                     .arg(shown))
        .trimmed();
}

// Starts the program the user chose, with the target as its last argument.
bool StartChosen(const QString& command, const QString& argument, QString* error) {
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty()) {
        *error = SystemMessage(ENOENT);
        return false;
    }
    QProcess process;
    process.setProgram(arguments.takeFirst());
    process.setArguments(arguments << argument);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        *error = process.program() + ": " + process.errorString();
        return false;
    }
    return true;
}

}  // namespace

QString ShortReason(const QString& output) {
    QString last;
    for (const QString& raw : output.split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (!IsMissingHelperLine(line)) {
            return line;
        }
        last = line;
    }
    return last;
}

QString DesktopTarget(const QString& selected) {
    if (selected.startsWith("www.", Qt::CaseInsensitive)) {
        return "http://" + selected;
    }
    if (selected == "~" || selected.startsWith("~/")) {
        return QDir::homePath() + selected.mid(1);
    }
    return selected;
}

QString SafeOpenArgument(const QString& target) {
    return target.startsWith('-') ? "./" + target : target;
}

bool shell_open(QWidget* parent, const QString& target, QString* error,
                const ShellOpenOptions& options) {
    QString opener = options.opener;
    if (opener.isEmpty()) {
        opener = qEnvironmentVariable("MEMO_OPENER", "xdg-open");
    }
    const QString argument = SafeOpenArgument(target);
    QString reason;
    if (RunOpener(opener, {argument}, options.verdictWaitMs, &reason)) {
        return true;
    }
    // The desktop's handler failed: let the user choose a program for it.
    // The reason is told once, by the caller, when nothing opened the target.
    const QString chosen = options.chooseProgram ? options.chooseProgram(parent, target)
                                                 : AskForProgram(parent, target);
    if (!chosen.isEmpty()) {
        QString startError;
        if (StartChosen(chosen, argument, &startError)) {
            return true;
        }
        reason += "\n" + startError;
    }
    if (error) {
        *error = reason;
    }
    return false;
}
