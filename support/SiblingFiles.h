#pragma once

// The files a program keeps beside a file of the user's while it works on
// it: the temporary file a save writes before it takes the file's name, a
// lock file. They are hidden (".NAME..."), and their names stay within the
// file system's limit for a name however long the file's own name is (a
// name of 82 Japanese characters and ".txt" leaves no room for a tag).

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// The file `path` names in the end: a symbolic link's final target, through
// a chain of links; else `path` itself.
std::string FinalTarget(const std::string& path);

// The directory of `path`; "." for a bare name.
std::string DirectoryOf(const std::string& path);

// The start of every hidden name beside `path`: "." and the file's name, cut
// where needed so that the longest tag (".new." or ".old." and nine digits)
// still fits the directory's limit for a name. The cut is the same every
// time, and falls between two characters where the name is UTF-8.
std::string SiblingStem(const std::string& path);

// A new file beside `path`, named SiblingStem, `tag` and up to nine random
// digits, that no other file had; open for reading and writing. Returns the
// descriptor and `name`, or -1 with errno.
int CreateSibling(const std::string& path, const char* tag, mode_t mode, std::string& name);

// Gives the new file `fd` the owner and group of the file `old` describes
// where we may (root writing a user's file, say); where we may not, at least
// the group where we belong to it.
void CopyOwnership(int fd, const struct stat& old);

// Removes the temporary files that saves of `path` made with the tag ".new."
// and never finished (the program was killed while it wrote): only those
// names, and only files untouched for minutes, since a writer of an older
// version may have gone without the lock. For a writer that holds the lock
// of `path`; best effort (a folder that cannot be listed is left alone).
void RemoveStaleTemporaries(const std::string& path);
