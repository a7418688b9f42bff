#pragma once

// brolteck-memo --print-pdf OUT.pdf BOOK: the book printed to a PDF for
// scripts, with no window (the offscreen platform where there is no
// display), in the fonts the window prints with.

#include <string>
#include <vector>

// Returns the exit status: 0 written, 1 with a message on the terminal.
int PrintBookToPdf(const std::string& pdf, const std::vector<std::string>& books);
