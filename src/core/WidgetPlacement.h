#pragma once

class QWidget;

// Puts a dialog in the middle of the screen it is on (or the primary one).
void CentreOnScreen(QWidget *widget);
