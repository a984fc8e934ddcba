/*
 * Declares the commands of the `shell` service, its default set and the JSON schema of its scope
 * entries, and returns them together as one value. A program entry needs a `name` and either a
 * `cmd` or a `sidecar` that is true. Its `args` defaults to false, so an entry that leaves it out
 * describes a program that takes no arguments. All of it is constant data.
 */
#include "services/shell/shell_manifest.h"

namespace zora::services::shell {
namespace {

// These are bare names: the page calls `open` as `plugin:shell|open`.
constexpr std::string_view kCommands[] = {
    "execute", "kill", "open", "spawn", "stdin_write",
};

// The commands that start, feed or end programs stay outside the default set. Each name here also
// appears in kCommands.
constexpr std::string_view kDefaultCommands[] = {
    "open",
};

// The shape of one program entry of the service-wide scope: a program the page may run.
constexpr std::string_view kGlobalScopeSchema = R"json({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "title": "AllowedProgram",
  "description": "A program the page may run, named by the entry's name, never by a path.",
  "type": "object",
  "required": ["name"],
  "anyOf": [
    { "required": ["cmd"] },
    { "required": ["sidecar"], "properties": { "sidecar": { "const": true } } }
  ],
  "properties": {
    "name": {
      "description": "The name the page uses for this program.",
      "type": "string"
    },
    "cmd": {
      "description": "The program to run; a leading base-folder variable is resolved. Required unless sidecar is true.",
      "type": "string"
    },
    "args": {
      "description": "true: any arguments; false: no arguments; an array: one rule per argument position.",
      "default": false,
      "anyOf": [
        { "type": "boolean" },
        { "type": "array", "items": { "$ref": "#/definitions/ArgumentRule" } }
      ]
    },
    "sidecar": {
      "description": "The program is an external program placed next to the application's executable.",
      "type": "boolean",
      "default": false
    }
  },
  "definitions": {
    "ArgumentRule": {
      "description": "A fixed argument, or a regular expression the argument must match.",
      "anyOf": [
        { "type": "string" },
        {
          "type": "object",
          "required": ["validator"],
          "properties": {
            "validator": {
              "description": "Anchored with ^ and $ unless raw is true.",
              "type": "string"
            },
            "raw": { "type": "boolean", "default": false }
          }
        }
      ]
    }
  }
})json";

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  // The fields are filled from constants with static storage, so views of them stay valid after
  // this function returns.
  return {.key = "shell",
          .commands = kCommands,
          .defaultCommands = kDefaultCommands,
          .globalScopeSchema = kGlobalScopeSchema};
}

}  // namespace zora::services::shell
