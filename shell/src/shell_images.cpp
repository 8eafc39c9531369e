/*
 * Registers the compiled-in shell_images resources; Q_INIT_RESOURCE must be used outside any
 * namespace.
 */
#include "shell_images.h"

#include <QtGlobal>

void initShellImages()
{
    Q_INIT_RESOURCE(shell_images);
}
