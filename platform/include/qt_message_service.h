#pragma once

#include "message_service.h"

namespace gui {

/// Message boxes as modal QMessageBox windows over the active window. Runs
/// on the user-interface thread. Escape or the close box answer as
/// gui::dismissAnswer says.
class CQtMessageService : public IMessageService {
public:
    MessageAnswer showMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;
};

} // namespace gui
