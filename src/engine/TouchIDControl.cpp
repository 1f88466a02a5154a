/*
 * Looks up the system's fingerprint control through SystemInstance, creating nothing itself.
 */
#include "engine/TouchIDControl.h"

#include "services/SystemInstance.h"

TouchIDControl& TouchIDControl::system()
{
    return SystemInstance<TouchIDControl>::get();
}
