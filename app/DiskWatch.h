#pragma once

// Watches the book's file for changes by other programs (a sync tool, bmemo,
// a second window) while it is open, and asks for a look at it a moment
// after: a sync tool writes in bursts, which give one look. The look itself
// (DocumentFlow::LookAtDisk) is cheap when nothing changed, so the window's
// own saves, which the watch sees as well, cost nothing further.
//
// A save puts a new file in place by a rename, and a watch on a file follows
// the file, not its name: the folder is watched too, and the file watched
// again whenever the folder changes.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>

class DiskWatch : public QObject {
  public:
    // `look` runs after the changes have settled.
    DiskWatch(std::function<void()> look, QObject* parent);

    // Watches the book at `path` (absolute; nothing when empty). The same
    // path again changes nothing.
    void Follow(const std::string& path);

  private:
    void Changed();
    // Watches the file afresh: it may have been replaced or come back.
    void WatchFile();

    std::function<void()> look;
    QFileSystemWatcher watcher;
    QTimer settle;
    QString file;
};
