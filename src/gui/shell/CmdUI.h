// The state a command's update handler gives its ribbon element: enabled, and a check or radio
// mark.
#pragma once

struct CCmdUI {
    int id = 0;
    bool enabled = true;
    bool checkSet = false; // the handler set a mark
    bool checked = false;
    bool radio = false;

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on) {
        checkSet = true;
        checked = on;
    }
    void SetRadio(bool on) {
        checkSet = true;
        radio = true;
        checked = on;
    }
};
