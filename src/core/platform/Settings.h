// The program's profile (window state, visual style, recent files, settings that replace
// built-in values), kept where QSettings keeps it for this organisation and application.
#pragma once

#include <QSettings>

#include <memory>

std::unique_ptr<QSettings> OpenProfile();
