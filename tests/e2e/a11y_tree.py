"""Reads the window of the program PID through AT-SPI, as a screen reader
does (run by a11y_test.sh, with Debian's python3 and pyatspi): checks the
names the window gives its parts, types a search into the field with
xdotool and waits until the rows that hit say so and the count of hits is
told. Every wait has a deadline; the tree is read afresh each time."""

import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

pid = int(sys.argv[1])
failures = []


def fail(why):
    failures.append(why)
    print("FAILED: " + why)


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, seconds=30):
    """Polls WHAT until it gives something true, for at most SECONDS."""
    end = time.monotonic() + seconds
    while True:
        pump()
        try:
            found = what()
        except GLib.Error:
            found = None  # an object gone while it was read
        if found or time.monotonic() > end:
            return found
        time.sleep(0.05)


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.get_process_id() == pid:
            # Nothing read is kept: the tree changes under the reader.
            child.set_cache_mask(Atspi.Cache.NONE)
            return child
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    if node.getRole() == pyatspi.ROLE_LIST:
        return  # its rows are read through the list itself
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def find(role, name):
    root = app()
    return next((n for n in walk(root) if n.getRole() == role and n.name == name), None)


def named(name):
    root = app()
    return next((n for n in walk(root) if n.name == name), None)


# What the status bar's panels tell as they change. Listened to from the
# start: the program learns of a listener a while after it registers, and
# the tree is read many times before the search that is to be told.
told = []


def heard(event):
    told.append(event.source.name)


pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")

listed = wait_for(lambda: find(pyatspi.ROLE_LIST, "見出しの一覧"))
if not listed:
    names = [(n.getRoleName(), n.name) for n in walk(app())] if app() else "no application"
    print("FAILED: no list named 見出しの一覧 in", names)
    sys.exit(1)

# The parts a screen reader names as it reaches them.
for role, name in [
    (pyatspi.ROLE_TEXT, "メモの内容"),
    (pyatspi.ROLE_TEXT, "検索"),
    (pyatspi.ROLE_PUSH_BUTTON, "検索文字列を消去"),
    (pyatspi.ROLE_CHECK_BOX, "ヒットだけ表示"),
    (pyatspi.ROLE_STATUS_BAR, "ステータスバー"),
]:
    if not find(role, name):
        found = named(name)
        fail(f"no {role} named {name}" + (f" (a {found.getRoleName()} is)" if found else ""))

# A short headword is no Tab stop: the area would show nothing new there.
headword = named("見出し")
if not headword:
    fail("no headword area named 見出し")
elif headword.getState().contains(pyatspi.STATE_FOCUSABLE):
    fail("the headword area is a Tab stop for a one-line headword")


def rows():
    """The rows of the list as (headword, description)."""
    node = find(pyatspi.ROLE_LIST, "見出しの一覧")
    out = []
    for i in range(node.childCount):
        row = node.getChildAtIndex(i)
        if row is not None and row.name:
            out.append((row.name, row.description))
    return out


before = wait_for(lambda: len(rows()) == 4 and rows())
if not before:
    fail(f"the list's rows are {rows()}, not four")
elif any(description for _, description in before):
    fail(f"rows say they hit before any search: {before}")

subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+k"], check=True)
subprocess.run(["xdotool", "type", "--delay", "20", "apple"], check=True)

want = [("apple", "ヒット"), ("banana", ""), ("cherry", ""), ("plum", "ヒット")]
if not wait_for(lambda: rows() == want):
    fail(f"after the search the rows are {rows()}, not {want}")
if not wait_for(lambda: "2件ヒット" in told):
    fail(f"the count of hits was not told; names told: {told}")
if not wait_for(lambda: named("2件ヒット")):
    fail("no panel reads 2件ヒット")
# Enter steps to a hit: the position is told as it changes.
told.clear()
subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
if not wait_for(lambda: any(re.fullmatch(r"[14]/4件", name) for name in told)):
    fail(f"the position of a hit was not told; names told: {told}")
search = find(pyatspi.ROLE_TEXT, "検索")
if search and search.queryText().getText(0, -1) != "apple":
    fail(f"the search field holds {search.queryText().getText(0, -1)!r}")

pyatspi.Registry.deregisterEventListener(heard, "object:property-change:accessible-name")
sys.exit(1 if failures else 0)
