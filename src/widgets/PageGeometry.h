#pragma once

class QWidget;

// Keeps a page covering its parent window, also when the window changes size later
// (the pages' "fill the client area").
void FillParent(QWidget *page);
