// The base of everything that handles messages.
#include <Handler.h>

#include <Looper.h>

#include <cstdlib>
#include <cstring>

BHandler::BHandler(const char* name) : fName(name != NULL ? strdup(name) : NULL), fLooper(NULL) {}

BHandler::~BHandler()
{
	free(fName);
}

void BHandler::MessageReceived(BMessage* message)
{
	// Nothing understands it; the platform would reply "not understood", nobody waits here.
	(void)message;
}

BLooper* BHandler::Looper() const
{
	return fLooper;
}

const char* BHandler::Name() const
{
	return fName;
}

void BHandler::SetName(const char* name)
{
	free(fName);
	fName = name != NULL ? strdup(name) : NULL;
}
