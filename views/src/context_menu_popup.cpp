#include "context_menu_popup.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>

#include "command_router.h"

namespace gui {

void popUpContextMenu(QMenu* menu, CCommandRouter* router, const QPoint& globalPosition)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (router != nullptr) {
        // The menu says which item was chosen (for a submenu's item too) after
        // it closed; the command goes through the event loop, as a command
        // message to the main window would.
        QObject::connect(menu, &QMenu::triggered, router, [router = QPointer<CCommandRouter>(router)](QAction* item) {
            const QVariant id = item->property("commandId");
            if (!id.isValid() || router == nullptr)
                return;
            QMetaObject::invokeMethod(
                router, [router, command = id.value<CommandId>()] { router->run(command); }, Qt::QueuedConnection);
        });
    }
    menu->popup(globalPosition);
}

} // namespace gui
