#pragma once

/// Makes the shell's pictures (":/shell/splash.png", ":/shell/about_logo.png")
/// available; a static library's resources are not registered on their own.
void initShellImages();
