/*
 * Defines the scramble filler byte; the three functions leave their arguments untouched.
 */
#include "password/password.h"

const BYTE ScrambleFiller = 'K';

BOOL XorIfStorable(BYTE&, int16_t) { return FALSE; }
void ScramblePassword(char*) {}
void NormalizePassword(char*) {}
