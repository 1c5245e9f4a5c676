// The kinds of message box the program shows, and their answers: the words the solve commands,
// the window and the dialogs seam share.
#pragma once

namespace numquill {

enum class MsgType { Warning, Error, Information, Confirmation };
enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

}  // namespace numquill
