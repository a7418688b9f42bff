#include "app/RomajiLoader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "app/WorkerPriority.h"
#include "memo/RomajiDictionary.h"

// One load, shared by the window's thread and the thread that reads.
struct RomajiLoader::Job {
    std::mutex mutex;  // guards `dropped`
    bool dropped = false;
};

namespace {

QString MissingText(const std::string& file, int code) {
    const QString reason = code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                     : QString("ローマ字の辞書として読めません");
    return QString(
               "ローマ字で検索するための辞書がありません (%1: %2)。\n"
               "cmigemo-common パッケージをインストールすると使えるようになります。")
        .arg(QString::fromStdString(file), reason);
}

}  // namespace

RomajiLoader::RomajiLoader(QObject* parent, std::string dir)
    : QObject(parent), directory(std::move(dir)) {
    const std::string file = directory + "/migemo-dict";
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        why = MissingText(file, errno);
    }
}

RomajiLoader::~RomajiLoader() {
    Abandon();
}

void RomajiLoader::Abandon() {
    if (job) {
        std::lock_guard lock(job->mutex);
        job->dropped = true;
    }
}

void RomajiLoader::Want() {
    if (started || !Available()) {
        return;
    }
    started = true;
    job = std::make_shared<Job>();
    std::thread([this, shared = job, dir = directory] {
        YieldToTheWindow();
        RomajiLoadFailure failure;
        std::shared_ptr<RomajiDictionary> made = RomajiDictionary::Load(dir, &failure);
        if (made) {
            // A single letter is typed first, and its pattern is the slowest
            // to make: all of them are made here, off the window's thread.
            made->PrepareLetters();
        }
        std::shared_ptr<const RomajiDictionary> loaded = std::move(made);
        std::lock_guard lock(shared->mutex);
        if (shared->dropped) {
            return;  // the dictionary is freed here, on this thread
        }
        // The loader lives while the job is not dropped: its end drops it
        // under this lock first. A posted call dies with its receiver.
        QMetaObject::invokeMethod(
            this,
            [this, loaded, failure] {
                dictionary = loaded;
                if (!loaded) {
                    why = MissingText(failure.file, failure.code);
                }
                emit Loaded();
            },
            Qt::QueuedConnection);
    }).detach();
}
