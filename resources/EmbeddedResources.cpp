// The compiled resource container, linked into the program in a read-only section of its own:
// strip keeps allocated sections, so icon, signature, version and launch flags stay whole.
#ifndef MORVAX_RESOURCE_FILE
#error "MORVAX_RESOURCE_FILE names the compiled resource file"
#endif

// The stand-alone file opens with four magic bytes; the section holds the container after
// them, byte for byte. The kit finds the section by its name (kResourceSectionName).
asm(".pushsection .kit.resources,\"a\",@progbits\n"
	".balign 8\n"
	".incbin \"" MORVAX_RESOURCE_FILE "\", 4\n"
	".popsection\n");

// The same container once more among the program's constant data, where the kit finds it by
// name: when the section in the file has been damaged, the program still starts with the
// resources it was built with (single launch, its signature, its icon). About 4 KiB.
asm(".pushsection .rodata.kit_built_in_resources,\"a\",@progbits\n"
	".balign 8\n"
	".globl kit_built_in_resources\n"
	".type kit_built_in_resources, @object\n"
	"kit_built_in_resources:\n"
	".incbin \"" MORVAX_RESOURCE_FILE "\", 4\n"
	".globl kit_built_in_resources_end\n"
	"kit_built_in_resources_end:\n"
	".popsection\n");
