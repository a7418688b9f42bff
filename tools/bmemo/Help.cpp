// The help of --help in both languages; the manual pages bmemo(1) are made
// from it (packaging/CMakeLists.txt), so that it says everything once.

#include "Texts.h"

namespace bmemo {
namespace {

// English help text, printed by Help whenever the current language is anything but Japanese. It is
// a raw string with the delimiter "help", so quotes, parentheses and backslashes inside it stay as
// typed. For example, "memo(2)" and the JSON braces need no escaping, and "\t", "\n", "\r" and
// "\\" print as a backslash and a letter rather than as control characters. In a raw string a
// backslash at the end of a line is kept, so the git config example prints with its trailing
// backslash and line break. The newline before the closing delimiter makes the text end in a line
// feed. The array's size comes from the literal, which includes its terminating NUL.
const char kEnglish[] = R"help(Usage: bmemo [--raw] COMMAND ARGUMENTS
Reads and edits a memo book (a text file of memos and a template, in
Shift-JIS (CP932) or in UTF-8).

Reading:
  bmemo list FILE            the headwords, one per line, in collation order
  bmemo show FILE HEADWORD   the content of that memo
  bmemo find FILE TEXT       the headwords of the memos whose headword or
                             content holds TEXT, in collation order; a match
                             starts at a character, letter case counts (but
                             see --loose; exit status 1 when no memo holds it)
  bmemo find --romaji FILE TEXT
                             the same for TEXT typed in romaji: kensaku finds
                             the word in kanji, hiragana, katakana (half-width
                             too) or romaji, TEXT as typed is found too, and
                             letter case does not count; reads the dictionary
                             of the package cmigemo-common in
                             /usr/share/cmigemo/utf-8 (or in the folder that
                             MEMO_ROMAJI_DICTIONARY names)
  bmemo template FILE        the template headword on the first line, then
                             the template content
  bmemo check FILE           records read, memos, duplicate records merged,
                             whether a template was found, how many bytes
                             are not valid in the book's encoding, and the
                             encoding (Shift_JIS or UTF-8, and whether the
                             file begins with a byte-order mark); then, only
                             where the file has them: earlier template records kept as
                             memos, CR-only line ends, and the bytes after
                             the end-of-input mark 0x1A with the mark's
                             offset (exit status 1 when there are any)
  bmemo resave IN OUT        reads IN and writes it to OUT in the memo file
                             format, in IN's encoding (OUT is replaced; over
                             IN itself, the previous version becomes the
                             backup)
  bmemo resave --encoding utf-8|cp932 IN OUT
                             the same, converted to UTF-8 (written without
                             a byte-order mark) or to Shift-JIS; a book
                             already in that encoding is written as it is.
                             A book that holds a character Shift-JIS cannot
                             hold (or bytes not valid in its encoding) is
                             not converted: the message names the first
                             memo that holds one, and nothing is written

Editing (each saves FILE at once; the previous version becomes the backup,
FILE with its extension replaced by .bak: memo.txt -> memo.bak; a FILE that
ends in .bak already keeps its backup as memo.bak.bak):
  bmemo set FILE HEADWORD    adds the memo, or replaces its content, with the
                             content read from standard input; a FILE that
                             does not exist yet becomes a new memo book, in
                             Shift-JIS unless --encoding utf-8 is given
                             (--encoding that differs from an existing
                             book's is refused: resave converts)
  bmemo delete FILE HEADWORD  deletes the memo
  bmemo set-template FILE HEADWORD
                             sets the template to HEADWORD (may be empty) and
                             the content read from standard input

Editors take turns: each editing command, and the window's save, holds the
writers' lock of FILE from reading FILE to writing it, so that two edits at
the same instant both arrive. A lock of a program that ended never blocks.
Should a program that takes no such lock change FILE meanwhile, its changes
are merged (as by merge below), with a warning.

Merging:
  bmemo merge [--name PATH] BASE OURS THEIRS OUT
                             writes to OUT (no backup) the three-way merge
                             of OURS and THEIRS, two books changed from BASE:
                             per memo (headwords that collate equal are one
                             memo) and for the template, a change on one side
                             wins; a memo changed differently on both sides
                             is kept twice, ours under its headword and
                             theirs under a numbered one ("memo(2)"); one
                             deleted on one side and changed on the other is
                             kept changed; when both changed the template,
                             ours stays the template and theirs becomes a
                             memo. Conflicts are listed on standard error.
                             Messages name the book PATH where given (the
                             three versions "PATH (base)", "PATH (ours)" and
                             "PATH (theirs)"), not the files, which are
                             temporary files in a merge by git. The three
                             books must be in one encoding: books of
                             different ones are refused, naming each with
                             its encoding, and nothing is written.
                             As a git merge driver (see the README):
                               git config merge.memobook.driver \
                                   'bmemo merge --name %P %O %A %B %A'

Export and import (UTF-8 text, whatever the book's encoding):
  bmemo export [--format FORMAT] FILE [OUT]
                             writes the book for other programs to OUT, or
                             to standard output where OUT is not given
                             (--format is needed there): csv (RFC 4180, a
                             header row "headword,content", the template
                             first as "T>..."), tsv (tab, line break and
                             backslash escaped as \t, \n, \r and \\), json
                             ({"template": {"headword": ..., "content":
                             ...}, "memos": [...]}), markdown (a "##"
                             heading per memo) or html (one page with a
                             table of contents); memos in collation order.
                             The format is OUT's extension (.csv, .tsv,
                             .json, .md, .html) unless --format names it
  bmemo import [--format FORMAT] FILE SOURCE
                             adds the memos of SOURCE (csv, tsv or json, as
                             export writes them; by its extension unless
                             --format names it) to FILE as merge keeps both
                             sides: a memo FILE has with other content is
                             kept twice, the imported one numbered
                             ("memo(2)"); one it has with the same content
                             changes nothing. SOURCE's template becomes
                             FILE's where FILE has none, else a memo.
                             Prints how many memos were added, already
                             there and kept twice. A FILE that does not
                             exist becomes a new book (in Shift-JIS unless
                             --encoding utf-8 is given); an existing one is
                             saved as by set. A SOURCE that cannot be read
                             or parsed, or a row the book cannot hold (a
                             character Shift-JIS cannot hold, an empty line
                             in a content), is refused with the row named,
                             and nothing is written

Every write goes to a new file beside FILE that takes its name only once it
is complete, with FILE's owner, permissions and extended attributes. A FILE
that is read-only (no write permission, or none for you) or is not a regular
file is not written.

A book is in Shift-JIS (CP932) or in UTF-8, and every command reads both: a
file that begins with UTF-8's byte-order mark, or whose text is valid UTF-8
and holds a character beyond ASCII, is a UTF-8 book, and any other file a
Shift-JIS book. Every save keeps the book's encoding, and a UTF-8 book's
byte-order mark where it had one. Texts typed or printed are converted
between UTF-8 and the book's encoding: a UTF-8 book holds any character
(such as 𠮷 or 🍓), a Shift-JIS book only those of CP932.

Content read from standard input is stored as lines that each end in a line
feed (CR LF becomes LF; empty lines at its end are dropped). It is refused,
and nothing is written, when it holds a character the book cannot hold (or,
for a UTF-8 book, bytes that are not UTF-8), an empty line before its last line (an empty line ends a memo in the file), a carriage
return that does not end a line, or U+001A. A memo headword must not be empty
or hold a line break or U+001A. Headwords may begin with "T>" (the template's
marker), but a book whose memos all begin with it is not written, as it would
read back with the first of them as the template. A HEADWORD that is not in
the book is an error.

A save keeps what the reader does not take as memos. Bytes after a 0x1A
(which ends the memos of a file) are kept as they are and written back behind
it. Of several template records before the first memo, the last is the
template and the earlier ones are kept as memos named by their first line
("T>..."). A file whose line ends are CR alone (it holds no LF) is read with
CR as its line end; every save writes CR LF.

Collation order is that of the locale in LC_ALL, LC_COLLATE or LANG (the first
one set): under ja_JP, headwords follow Japanese order (katakana and hiragana
by their sounds), and apple comes before Banana. Messages, this help and the
labels of bmemo check are in Japanese where the messages locale (LC_ALL,
LC_MESSAGES or LANG, the first one set) is Japanese, and in English
otherwise; a script that reads them runs bmemo with LC_ALL=C.UTF-8 (or
LC_MESSAGES=C where LC_ALL is not set).

Options:
  --raw        texts on the command line, standard input and output are
               the book's bytes (Shift-JIS or UTF-8), passed unconverted;
               without it they are UTF-8
  --encoding NAME
               for bmemo set and import: the encoding of a new book (an existing book
               must be in it); for bmemo resave: the encoding to convert to.
               NAME is utf-8 or cp932 (Shift-JIS, the default of a new
               book); utf8, shift_jis and sjis are taken too
  --format FORMAT
               for bmemo export: csv, tsv, json, markdown (or md) or html
               (or htm); for bmemo import: csv, tsv or json
  --name PATH  for bmemo merge: the name of the book in messages
  --loose      for bmemo find: hiragana, katakana and half-width kana match
               alike, as do full- and half-width forms and either letter
               case; voiced marks and small kana still count (a voiced kana
               is not the plain one, a small kana not the large one)
  --romaji     for bmemo find: TEXT is romaji
  --help       shows this text
  --version    shows the version
  --           ends the options (for a headword or text that begins with '-')

Exit status: 0 on success (a warning about duplicate headwords merged on
reading goes to standard error), 1 on an error, with its text on standard
error, when bmemo find finds no memo, or when bmemo check finds bytes after
0x1A, 2 when the command line does not fit, 3 when bmemo merge met
conflicts (OUT is written, with both versions of each; of two different sets
of bytes after 0x1A, ours followed by theirs).
)help";

// The headings "使用法" and "オプション" are those help2man's Japanese
// translation looks for, so that the Japanese manual page gets its sections.
const char kJapanese[] = R"help(使用法: bmemo [--raw] COMMAND ARGUMENTS
メモファイル (メモとテンプレートを収めた、Shift-JIS (CP932) または
UTF-8 のテキストファイル) を読み、編集します。

読む:
  bmemo list FILE            見出し語を照合順に、一行に一つずつ出力します。
  bmemo show FILE HEADWORD   そのメモの内容を出力します。
  bmemo find FILE TEXT       見出し語か内容に TEXT を含むメモの見出し語を、
                             照合順に出力します。一致は文字の区切りから
                             始まり、大文字と小文字は区別します (--loose
                             も参照)。
                             (含むメモがなければ、終了ステータスは 1)
  bmemo find --romaji FILE TEXT
                             ローマ字で入力した TEXT で同じように検索
                             します: kensaku は 検索、けんさく、ケンサク、
                             ｹﾝｻｸ、kensaku を見つけます。入力したままの
                             TEXT も見つけ、大文字と小文字は区別しません。
                             辞書は cmigemo-common パッケージのもの
                             (/usr/share/cmigemo/utf-8、または
                             MEMO_ROMAJI_DICTIONARY が示すフォルダー)
                             を読みます。
  bmemo template FILE        一行目にテンプレートの見出し語を、続けて
                             テンプレートの内容を出力します。
  bmemo check FILE           読んだレコードの数、メモの数、まとめた重複
                             レコードの数、テンプレートの有無、メモファイルの
                             文字コードとして正しくないバイトの数、文字コード
                             (Shift_JIS か UTF-8、BOM の有無) を出力します。
                             続けて、
                             ファイルにある場合だけ、メモとして残した前の
                             テンプレート、CR だけの行末、入力の終わりの印
                             0x1A の後のバイトと印の位置を出力します。
                             (このバイトがあれば、終了ステータスは 1)
  bmemo resave IN OUT        IN を読み、メモファイルの形式で、IN の文字コード
                             のまま OUT に書きます。OUT は置き換わります。
                             IN 自身に書くと、前の版がバックアップになります。
  bmemo resave --encoding utf-8|cp932 IN OUT
                             同じように、UTF-8 (BOM なし) または Shift-JIS
                             に変換して書きます。すでにその文字コードの
                             メモファイルは、そのまま書きます。Shift-JIS で
                             表せない文字 (またはその文字コードとして正しく
                             ないバイト) を含むメモファイルは変換しません:
                             それを含む最初のメモを示し、何も書きません。

編集する (どのコマンドもすぐに FILE を保存します。前の版は
バックアップ、つまり拡張子を .bak に替えた FILE になります:
memo.txt -> memo.bak。すでに .bak で終わる FILE の
バックアップは memo.bak.bak です):
  bmemo set FILE HEADWORD    標準入力から読んだ内容でメモを追加するか、
                             その内容を置き換えます。まだない FILE は、
                             新しいメモファイルになります。その文字コードは
                             Shift-JIS で、--encoding utf-8 を指定すれば
                             UTF-8 です。既存のメモファイルと違う
                             --encoding は拒否します (変換は resave)。
  bmemo delete FILE HEADWORD  メモを削除します。
  bmemo set-template FILE HEADWORD
                             テンプレートの見出し語を HEADWORD に、
                             内容を標準入力から読んだものにします。
                             HEADWORD は空でもかまいません。

編集は順番に行われます: 編集するコマンドとウィンドウの保存は、
FILE を読んでから書き終えるまで FILE の書き込みロックを持つので、
同時の二つの編集はどちらも残ります。終了したプログラムの
ロックが邪魔をすることはありません。このロックを使わない
プログラムがその間に FILE を変更したときは、その変更を
マージし (下の merge と同じ)、警告を出します。

マージする:
  bmemo merge [--name PATH] BASE OURS THEIRS OUT
                             BASE から変更された二つのメモファイル、
                             OURS と THEIRS の 3 方向マージを OUT に
                             書きます (バックアップなし)。メモごとに
                             (照合順で等しい見出し語は一つのメモ)、
                             またテンプレートについて、片方だけの変更が
                             勝ちます。両方で違うように変更されたメモは
                             二つ残ります。こちらの版は元の見出し語で、
                             相手の版は番号付きの見出し語 ("memo(2)")
                             になります。片方で削除され、もう片方で
                             変更されたメモは、変更された形で残ります。
                             両方でテンプレートが変更されたときは、
                             こちらの版がテンプレートに残り、相手の版は
                             メモになります。競合は標準エラー出力に
                             出力します。PATH を指定すると、メッセージは
                             ファイル (git のマージでは一時ファイル)
                             ではなく PATH を示します。三つの版は、
                             "PATH（元の版）"、"PATH（こちらの版）"、
                             "PATH（相手の版）" です。三つのメモファイルは
                             同じ文字コードでなければなりません。違う
                             文字コードのものは、それぞれの文字コードを
                             示して拒否し、何も書きません。
                             git のマージドライバーとして (README を参照):
                               git config merge.memobook.driver \
                                   'bmemo merge --name %P %O %A %B %A'

エクスポートとインポート (メモファイルの文字コードによらず UTF-8 の
テキスト):
  bmemo export [--format FORMAT] FILE [OUT]
                             メモファイルを他のプログラムのために OUT に
                             書きます。OUT がなければ標準出力に書きます
                             (そのときは --format が必要)。形式は csv
                             (RFC 4180、見出し行 "headword,content"、最初に
                             テンプレートを "T>..." として)、tsv (タブ、
                             改行、バックスラッシュを \t、\n、\r、\\ と
                             書きます)、json ({"template": {"headword":
                             ..., "content": ...}, "memos": [...]})、
                             markdown (メモごとに "##" の見出し)、html
                             (目次付きの一つのページ) です。メモは照合順
                             です。--format がなければ、形式は OUT の
                             拡張子 (.csv、.tsv、.json、.md、.html) から
                             決まります。
  bmemo import [--format FORMAT] FILE SOURCE
                             SOURCE (export が書く形の csv、tsv、json。
                             --format がなければ拡張子から) のメモを、
                             merge が両方を残すのと同じように FILE に
                             加えます: FILE に内容の違う同じ見出し語の
                             メモがあれば二つ残し、取り込んだものに番号を
                             付けます ("memo(2)")。内容も同じなら何も
                             変わりません。SOURCE のテンプレートは、FILE に
                             テンプレートがなければ FILE のテンプレートに、
                             あればメモになります。追加したメモ、既に
                             あったメモ、二つ残したメモの数を出力します。
                             まだない FILE は新しいメモファイルになります
                             (Shift-JIS。--encoding utf-8 を指定すれば
                             UTF-8)。既存の FILE は set と同じように保存
                             します。読めない、または解析できない SOURCE と、
                             メモファイルに収められない行 (Shift-JIS で
                             表せない文字、内容の中の空の行など) は、
                             その行を示して拒否し、何も書きません。

書き込みはすべて、FILE の隣の新しいファイルに書き終えてから、
そのファイルが FILE の名前を受け継ぎます。所有者、アクセス許可、
拡張属性は FILE のものになります。読み取り専用の FILE
(書き込み許可がない、またはあなたにない) や、通常のファイル
でない FILE には書き込みません。

メモファイルは Shift-JIS (CP932) か UTF-8 で、どのコマンドも両方を
読みます: UTF-8 の BOM で始まるファイルと、テキストが正しい UTF-8 で
ASCII 以外の文字を含むファイルは UTF-8 のメモファイル、それ以外は
Shift-JIS のメモファイルです。保存では文字コードをそのまま保ち、
UTF-8 のメモファイルに BOM があれば BOM も残します。入力し出力する
テキストは、UTF-8 とメモファイルの文字コードの間で変換します:
UTF-8 のメモファイルはどの文字 (𠮷 や 🍓 など) も、Shift-JIS の
メモファイルは CP932 の文字だけを収められます。

標準入力から読んだ内容は、どの行も改行 (LF) で終わる行として
保存します。CR LF は LF になり、最後の空の行は除きます。
メモファイルで表せない文字 (UTF-8 のメモファイルでは、UTF-8 として
正しくないバイト)、最後の行より前の空の行 (ファイルでは空の行が
メモの終わり)、行末でない CR、U+001A のどれかを含む内容は
拒否し、何も書きません。メモの見出し語は空にできず、改行や
U+001A を含められません。見出し語は "T>" (テンプレートの印) で
始まってもかまいません。ただし、すべてのメモがそう始まる
メモファイルは、最初のメモがテンプレートとして読み込まれて
しまうため、書きません。メモファイルにない HEADWORD は
エラーです。

保存では、読み込みでメモにならない部分も残します。0x1A
(ファイルのメモの終わり) の後のバイトはそのまま残り、0x1A の
後ろに書き戻されます。最初のメモより前に複数のテンプレートの
レコードがあれば、最後のものがテンプレートになり、前のものは
一行目 ("T>...") を見出し語とするメモとして残ります。行末が
CR だけのファイル (LF を含まない) は、CR を行末として読みます。
保存では常に CR LF を書きます。

照合順は、LC_ALL、LC_COLLATE、LANG のうち最初に設定されている
もののロケールに従います: ja_JP では カ が き より前、apple が
Banana より前です。メッセージ、このヘルプ、bmemo check の
項目名は、メッセージのロケール (LC_ALL、LC_MESSAGES、LANG の
うち最初に設定されているもの) が日本語なら日本語、それ以外では
英語です。出力を読むスクリプトでは、LC_ALL=C.UTF-8 (LC_ALL が
設定されていなければ LC_MESSAGES=C) で bmemo を実行してください。

オプション:
  --raw        コマンドライン、標準入力、標準出力のテキストを、
               変換しないメモファイルのバイト (Shift-JIS か UTF-8)
               として扱います。指定しなければ UTF-8 です。
  --encoding NAME
               bmemo set と import で、新しいメモファイルの文字コード (既存の
               メモファイルはその文字コードでなければなりません)。
               bmemo resave で、変換先の
               文字コード。NAME は utf-8 か cp932 (Shift-JIS。新しい
               メモファイルの既定) で、utf8、shift_jis、sjis とも
               書けます。
  --format FORMAT
               bmemo export で、csv、tsv、json、markdown (md)、html (htm)
               のどれか。bmemo import で、csv、tsv、json のどれか。
  --name PATH  bmemo merge で、メッセージに示すメモファイルの名前。
  --loose      bmemo find で、ひらがな・カタカナ・半角カナ、全角と半角、
               大文字と小文字を区別せずに探します。濁点・半濁点と小書きの
               かなは区別します (ガとカ、ッとツは別の文字)。
  --romaji     bmemo find で、TEXT をローマ字として検索します。
  --help       このヘルプを出力します。
  --version    バージョンを出力します。
  --           オプションの終わり ('-' で始まる見出し語やテキストのため)。

終了ステータス: 成功すれば 0 (読み込みで重複した見出し語を
まとめた警告は、標準エラー出力に出ます)。エラーでは 1 (エラーの
内容は標準エラー出力)。bmemo find がメモを見つけなかったとき、
bmemo check が 0x1A の後のバイトを見つけたときも 1。
コマンドラインが合わなければ 2。bmemo merge で競合があれば 3
です (OUT は書かれ、競合したそれぞれの両方の版を含みます。
0x1A の後の二つの異なるバイト列は、こちら、相手の順)。
)help";

}  // namespace

// Returns one of the two help texts as a pointer to static arrays that last for the whole run, so
// callers keep the pointer and never free it. The language is asked for again on every call; this
// function keeps nothing between calls. Both texts describe the same commands, options and exit
// statuses, so an edit to one belongs in the other as well. Otherwise --help and the manual pages
// made from it tell different things depending on the messages language.
const char* Help() {
    // Only Language::Japanese selects kJapanese, and any other value falls back to kEnglish, so
    // English is the default for any further language. For example, when CurrentLanguage() returns
    // Language::Japanese, the array kJapanese decays to a const char* pointing at its first
    // character, "使用法: bmemo ...". Both arrays are initialized from string literals and so are
    // NUL-terminated, which lets the result be printed as a C string.
    return CurrentLanguage() == Language::Japanese ? kJapanese : kEnglish;
}

}  // namespace bmemo
