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
