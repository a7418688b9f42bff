#pragma once

// The program's command line: --help and --version, and the memo books to
// open. Messages go to the terminal in the user's language where there is
// one (the window itself is always Japanese).

#include <QStringList>

#include <string>
#include <vector>

// True when the command line asks for --help or --version (before any "--"),
// which are answered without a display.
bool AsksForInformation(int argc, char** argv);
// Prints the help or the version text and returns the exit status.
int ShowInformation(int argc, char** argv);
// True when the command line asks for --print-pdf OUT (before any "--"),
// which is answered without a window; `pdf` receives OUT.
bool AsksForPdf(int argc, char** argv, std::string& pdf);
// The memo books named in `arguments` (the program's name first), in order.
// An unknown option ends the program with a message and status 1.
QStringList FileArguments(const QStringList& arguments);
// The same as the bytes of the command line (after QApplication took its own
// options out of it): a name that is not valid UTF-8 stays the name it is.
// A file URL names the file its bytes name (see PathFromArgument).
std::vector<std::string> FileArguments(int argc, char** argv);
