#pragma once
// Ids of CorvaneUI's own resources (the resource script includes this too).
#define IDD_CORVANE_MSGDLG 6000
#define IDB_CORVANE_MSGBACK 6001
