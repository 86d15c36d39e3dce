/*
 * Picks the content key file's path: a non-empty one from the launch options wins, otherwise
 * CONTENT_KEY_FILE in the default data folder.
 */
#include <GameKeys.h>

#include <framework/OSInterface.h>
#include <framework/linux/AppController.h>
#include <io/PathName.h>

lang::String GameKeys::contentKeyPath(framework::OSInterface* os)
{
	const framework::AppController* controller = framework::AppController::get();
	if (controller && controller->launchOptions().contentKeyPath.length() > 0)
		return controller->launchOptions().contentKeyPath;
	return io::PathName(os->getDefaultDataPath(), CONTENT_KEY_FILE).toString();
}
