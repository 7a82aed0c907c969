#pragma once

// The channel of a recorder channel pane (motion, OSD, PTZ, scheduled recording): the
// channel pop-up above the pane's controls, and the channel whose settings the controls
// hold. The pane's requests address the channel chosen (chn); a read of a newly chosen
// channel that fails, or finds no camera there, puts the pop-up, chn and curChn back on
// the channel shown, so Save never writes one channel's controls to another. Main thread.

#include <QString>

class QBoxLayout;
class QComboBox;
class QFormLayout;
class QLabel;
class QWidget;
class SettingViewController;

class RecorderChannel {
public:
    // The localized "Channel" caption and the pop-up, given to the pane (setChnLabel,
    // setChnBtn, which fills it); the caller places them.
    static void makePopUp(SettingViewController& pane, QLabel** caption, QComboBox** popup);
    // The same as the first row of a form or a column.
    static void addPopUp(SettingViewController& pane, QFormLayout* form);
    static void addPopUp(SettingViewController& pane, QBoxLayout* column);
    // As a row widget of the pane's own (for a pane laid out by fixed frames).
    static QWidget* popUpRow(SettingViewController& pane);

    // The channel the controls hold: the first one before any read.
    int shown() const { return m_shown; }
    // A read of `channel` succeeded: the controls hold it now.
    void setShown(int channel) { m_shown = channel; }
    // The pop-up, chn and curChn back on the channel shown.
    void restore(SettingViewController& pane) const;

private:
    int m_shown = 0;
};
