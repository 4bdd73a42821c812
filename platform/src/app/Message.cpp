// A message: a command code and named fields, each name holding an array of one type.
#include <Message.h>

#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

// Strings are shared and never changed, so copies of a message stay cheap and a
// FindString() pointer stays valid while more fields are added.
using StringRef = std::shared_ptr<const std::string>;
using Value =
	std::variant<int8, int32, int64, bool, float, double, StringRef, BPoint, BRect, const void*>;

// The first value added under a name fixes the type for the whole array. A field is created only
// together with a value, so values is not empty once Add() has returned.
struct Field {
	std::string name;
	size_t type;  // index into Value
	std::vector<Value> values;
};

}  // namespace

struct BMessage::Data {
	std::vector<Field> fields;

	// Searches in the order of adding, with exact, case-sensitive names. The pointer returned goes
	// stale when a new field is added, since the vector may move its elements.
	Field* Find(const char* name)
	{
		if (name == NULL)
			return NULL;
		for (Field& field : fields) {
			if (field.name == name)
				return &field;
		}
		return NULL;
	}

	// The search changes nothing, so the const version can borrow it and hand the result back as
	// const.
	const Field* Find(const char* name) const { return const_cast<Data*>(this)->Find(name); }

	// Appends to the field of that name or starts a new one. A value of another type is refused
	// and leaves the message as it was: after an int32 "x", adding a float "x" gives B_BAD_TYPE.
	status_t Add(const char* name, Value value)
	{
		if (name == NULL)
			return B_BAD_VALUE;
		Field* field = Find(name);
		if (field == NULL) {
			fields.push_back(Field{name, value.index(), {}});
			field = &fields.back();
		} else if (field->type != value.index())
			return B_BAD_TYPE;
		field->values.push_back(std::move(value));
		return B_OK;
	}

	template <typename T>
	status_t Get(const char* name, int32 index, T* out) const
	{
		const Field* field = Find(name);
		if (field == NULL)
			return B_NAME_NOT_FOUND;
		// The first value speaks for the whole array, so a wrong type is reported before a wrong
		// index.
		const T* value = field->values.empty() ? NULL : std::get_if<T>(&field->values[0]);
		if (value == NULL)
			return B_BAD_TYPE;
		// With two values stored, indexes 0 and 1 pass; 2 and -1 give B_BAD_INDEX. The sign is
		// tested first because a negative index would turn huge as size_t.
		if (index < 0 || size_t(index) >= field->values.size())
			return B_BAD_INDEX;
		// A null out makes the call a mere test for the field, its type and the index.
		if (out != NULL)
			*out = std::get<T>(field->values[size_t(index)]);
		return B_OK;
	}
};

BMessage::BMessage() : what(0), fData(new Data) {}

BMessage::BMessage(uint32 command) : what(command), fData(new Data) {}

// The copy gets its own field list, so later changes to one message do not show in the other; only
// the string texts are shared.
BMessage::BMessage(const BMessage& other) : what(other.what), fData(new Data(*other.fData)) {}

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		what = other.what;
		*fData = *other.fData;
	}
	return *this;
}

BMessage::~BMessage()
{
	delete fData;
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
	return fData->Add(name, value);
}
status_t BMessage::AddInt32(const char* name, int32 value)
{
	return fData->Add(name, value);
}
status_t BMessage::AddInt64(const char* name, int64 value)
{
	return fData->Add(name, value);
}
status_t BMessage::AddBool(const char* name, bool value)
{
	return fData->Add(name, value);
}
status_t BMessage::AddFloat(const char* name, float value)
{
	return fData->Add(name, value);
}
status_t BMessage::AddDouble(const char* name, double value)
{
	return fData->Add(name, value);
}
status_t BMessage::AddPoint(const char* name, BPoint value)
{
	return fData->Add(name, value);
}
status_t BMessage::AddRect(const char* name, BRect value)
{
	return fData->Add(name, value);
}

status_t BMessage::AddString(const char* name, const char* value)
{
	// Checked here because std::string must not be built from a null pointer.
	if (value == NULL)
		return B_BAD_VALUE;
	return fData->Add(name, std::make_shared<const std::string>(value));
}

status_t BMessage::AddPointer(const char* name, const void* value)
{
	// Only the address is stored: the message neither owns nor frees what it points to, and copies
	// carry the same address.
	return fData->Add(name, value);
}

status_t BMessage::FindInt8(const char* name, int8* value) const
{
	return fData->Get(name, 0, value);
}
status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return fData->Get(name, index, value);
}
status_t BMessage::FindInt32(const char* name, int32* value) const
{
	return fData->Get(name, 0, value);
}
status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return fData->Get(name, index, value);
}
status_t BMessage::FindInt64(const char* name, int64* value) const
{
	return fData->Get(name, 0, value);
}
status_t BMessage::FindBool(const char* name, bool* value) const
{
	return fData->Get(name, 0, value);
}
status_t BMessage::FindFloat(const char* name, float* value) const
{
	return fData->Get(name, 0, value);
}
status_t BMessage::FindDouble(const char* name, double* value) const
{
	return fData->Get(name, 0, value);
}
status_t BMessage::FindPoint(const char* name, BPoint* value) const
{
	return fData->Get(name, 0, value);
}
status_t BMessage::FindRect(const char* name, BRect* value) const
{
	return fData->Get(name, 0, value);
}

status_t BMessage::FindString(const char* name, const char** value) const
{
	StringRef string;
	status_t status = fData->Get(name, 0, &string);
	// The local reference ends here, but the field still holds the string. The pointer lasts until
	// the last message holding that text is emptied, overwritten or destroyed.
	if (status == B_OK && value != NULL)
		*value = string->c_str();
	return status;
}

status_t BMessage::FindPointer(const char* name, void** value) const
{
	// Get() matches the stored type exactly, so the value is fetched as const void* and the const
	// is cast away afterwards.
	const void* pointer = NULL;
	status_t status = fData->Get(name, 0, &pointer);
	if (status == B_OK && value != NULL)
		*value = const_cast<void*>(pointer);
	return status;
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
	Field* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	// A throwaway int32 Value supplies the index to compare with, so the order of the variant's
	// types can change without touching this.
	if (field->type != Value(int32(0)).index())
		return B_BAD_TYPE;
	// Replaces the first value alone: 4, 5 with 9 becomes 9, 5.
	field->values[0] = value;
	return B_OK;
}

bool BMessage::HasField(const char* name) const
{
	return fData->Find(name) != NULL;
}

int32 BMessage::CountFields() const
{
	// Counts names, not values: two int32 added under one name are one field.
	return int32(fData->fields.size());
}

void BMessage::MakeEmpty()
{
	// The command code in what is kept.
	fData->fields.clear();
}

bool BMessage::IsEmpty() const
{
	return fData->fields.empty();
}
