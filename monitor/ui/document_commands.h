// The session document's own commands on the main frame's menu and toolbar: connection manager
// (32779), connect/disconnect (32781, with its text and check mark), status display (32832),
// save mode (32780) and every query command (enabled while the link is connected or listening).
//
// GUI thread only. The frame and the document must outlive the binding's use (the frame drops
// its handlers when it goes; the program destroys the document only after the frame's adapter
// let go of it).
#pragma once

class CMainFrame;

namespace monitor {
class CPlenvarDoc;
}

void bindDocumentCommands(CMainFrame& frame, monitor::CPlenvarDoc& document);
