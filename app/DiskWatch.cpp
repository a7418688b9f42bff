#include "app/DiskWatch.h"

#include <QFileInfo>

#include "ui/PathName.h"

namespace {

// Long enough for a burst of writes to end, short enough to feel at once.
constexpr int kSettleMs = 250;

}  // namespace

DiskWatch::DiskWatch(std::function<void()> onLook, QObject* parent)
    : QObject(parent), look(std::move(onLook)) {
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, [this] { look(); });
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, [this] { Changed(); });
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [this] { Changed(); });
}

void DiskWatch::Follow(const std::string& path) {
    const QString wanted = FromPath(path);
    if (wanted == file) {
        WatchFile();
        return;
    }
    const QStringList watched = watcher.files() + watcher.directories();
    if (!watched.isEmpty()) {
        watcher.removePaths(watched);
    }
    settle.stop();
    file = wanted;
    if (file.isEmpty()) {
        return;
    }
    // The folder of the name, and that of a symbolic link's target, where
    // a save of the book puts its new file.
    QStringList folders{QFileInfo(file).absolutePath()};
    const QString target = QFileInfo(file).canonicalFilePath();
    if (!target.isEmpty() && !folders.contains(QFileInfo(target).absolutePath())) {
        folders << QFileInfo(target).absolutePath();
    }
    for (const QString& folder : folders) {
        if (QFileInfo::exists(folder)) {
            watcher.addPath(folder);
        }
    }
    WatchFile();
}

void DiskWatch::WatchFile() {
    if (file.isEmpty()) {
        return;
    }
    // Watched afresh: a watch still listed may follow the old file, moved
    // to the backup's name by a save.
    if (watcher.files().contains(file)) {
        watcher.removePath(file);
    }
    if (QFileInfo::exists(file)) {
        watcher.addPath(file);
    }
}

void DiskWatch::Changed() {
    WatchFile();
    // Not restarted by further changes: a file written without pause is
    // still looked at.
    if (!settle.isActive()) {
        settle.start();
    }
}
