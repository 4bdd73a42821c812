// A message: a 32-bit command code plus named, typed fields.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <AppDefs.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

// Carries a command between parts of the kit: the sender sets the code and adds values under
// names, and the receiver looks them up by the same name and type. Each Add and Find reports
// through a status_t, and a Find delivers its value through the pointer argument, so check the
// status before using the value. The fields sit behind a private pointer, which keeps their layout
// out of this header.
class BMessage {
public:
	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	uint32 what;

	status_t AddInt8(const char* name, int8 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddString(const char* name, const char* value);
	status_t AddPoint(const char* name, BPoint value);
	status_t AddRect(const char* name, BRect value);
	// Takes no size, so only the address travels: AppContext::RetireWindow() sends one to say
	// which window has gone, not to lend the window out.
	status_t AddPointer(const char* name, const void* value);

	status_t FindInt8(const char* name, int8* value) const;
	// The index picks one of several values added under the same name.
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindString(const char* name, const char** value) const;
	status_t FindPoint(const char* name, BPoint* value) const;
	status_t FindRect(const char* name, BRect* value) const;
	status_t FindPointer(const char* name, void** value) const;

	status_t ReplaceInt32(const char* name, int32 value);

	bool HasField(const char* name) const;
	int32 CountFields() const;
	void MakeEmpty();
	bool IsEmpty() const;

private:
	struct Data;
	Data* fData;
};

#endif
