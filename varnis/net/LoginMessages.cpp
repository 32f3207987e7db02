/*
 * Wipes the password and the message buffer when a login request dies.
 */
#include "LoginMessages.h"

#include "NetWipe.h"

RequestAuthLogin::~RequestAuthLogin()
{
    WipeString(strPassword);
    WipeBuffer(m_pBuffer);
}
