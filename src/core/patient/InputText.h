// A check shared by the patient forms and the search: texts typed or pasted by the user.
#pragma once

#include <QString>

#include <initializer_list>

// A zero character would cut a text where the database and the files store it. Shows "The text
// contains a zero character, please change it!" and returns true when any of `texts` holds one.
bool RefuseTextWithNul(std::initializer_list<QString> texts);
