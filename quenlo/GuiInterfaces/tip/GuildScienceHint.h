// The tooltip of a guild science (technology) of the guild's science tree:
// every requirement not met in red, every met one in white with its value
// in yellow, then the gains, the description and whether it is learned, can
// be studied or cannot.
#pragma once

#include <string>

class CHUDRichTips;
struct GuildScienceTemplate;

// Appends a whole Content document; 1, or 0 for a null record.
int BuildGuildScienceText(std::string& out, const GuildScienceTemplate* science);
// The document in a tip of width 200, no icon; null for a null record.
CHUDRichTips* CreateGuildScienceTip(const GuildScienceTemplate* science);
