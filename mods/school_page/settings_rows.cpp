/*
 * Holds the fixed table of host settings and finds a row by its id. The pointers it hands out lead
 * into the table, which lives as long as the program, so item lists can keep them without owning
 * anything.
 */
#include "mods/school_page/settings_rows.h"

namespace mods {

// The header fixes the size at 11: a twelfth entry would not compile, while a missing one would
// leave a row with id 0 and null texts. The ids aren't sorted, hence the linear search.
const std::array<SettingsRow, kSettingsRowCount> SettingsRows = {{
    {88, "Show Name",
     "Choose what the front of the jersey shows. For Custom Initial, press A to type up to 4 characters."},
    {78, "Off Difficulty",
     "Choose how good this school's offense is. One CHAMP team per schedule: you meet it in the state "
     "championship."},
    {87, "Def Difficulty",
     "Choose how good this school's defense is. One CHAMP team per schedule: you meet it in the state "
     "championship."},
    {86, "Helmet Style",
     "Choose a helmet apart from the rest of the uniform. None is the helmet that belongs to the Uniform Style."},
    {12, "Stadium", "Choose this school's stadium. The game is played there if Game Location is Away."},
    {80, "School Logo", "Choose the school's logo: a college's, an KRL team's or one made for any school."},
    {81, "Logo Color 1", "Choose the main color of the logo. Original keeps the logo's own color."},
    {82, "Logo Color 2", "Choose the second color of the logo. Original keeps the logo's own color."},
    {83, "Helmet Logo", "Choose whether the logo is on both sides of the helmet."},
    {84, "Shoulder Logo", "Choose whether the logo is on the jersey's shoulders."},
    {85, "Midfield Logo", "Choose whether the logo is at midfield of this school's stadium."},
}};

const SettingsRow* RowForSetting(uint32_t setting) {
  for (const SettingsRow& row : SettingsRows)
    if (row.setting == setting) return &row;
  return nullptr;
}

}  // namespace mods
