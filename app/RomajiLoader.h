#pragma once

// The romaji dictionary for the window: looked for at start (a stat, so the
// switch can say at once whether it works), loaded on a thread of its own
// the first time it is wanted (a few hundred milliseconds), and kept for the
// rest of the run. Nothing here waits for the load; a loader that goes
// first leaves the load to run out on its own thread.

#include <QObject>
#include <QString>

#include <memory>
#include <string>

#include "memo/RomajiDictionary.h"

class RomajiLoader : public QObject {
    Q_OBJECT
  public:
    // Reads the dictionary from `directory`; by default from the one
    // RomajiDictionary::Directory names.
    explicit RomajiLoader(QObject* parent, std::string directory = RomajiDictionary::Directory());
    ~RomajiLoader() override;

    // Whether the dictionary is there to load (or was loaded); else why not,
    // naming the package that brings it.
    bool Available() const { return why.isEmpty(); }
    const QString& Unavailable() const { return why; }
    // The dictionary, once loaded; null before and when the load failed.
    std::shared_ptr<const RomajiDictionary> Dictionary() const { return dictionary; }
    // Starts the load if it has not started yet.
    void Want();
    // Lets go of the load for good (the program ends): Loaded never comes.
    void Abandon();

  signals:
    // The load has ended: Dictionary() gives it, or Available() says why not.
    void Loaded();

  private:
    struct Job;
    std::string directory;
    QString why;
    std::shared_ptr<const RomajiDictionary> dictionary;
    std::shared_ptr<Job> job;  // the load under way
    bool started = false;
};
