#pragma once
// The standard command ids: the buttons of a message box, the result of a dialog and the ids of
// its OK and Cancel buttons. Plain numbers, so that resource scripts can include this header.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
