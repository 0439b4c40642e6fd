#!/usr/bin/env python3
"""Validates JSON files against the schemas of vpdtool's outputs.

validateJson.py SCHEMA_DIR SCHEMA=FILE ...: every FILE against the schema
SCHEMA (a file name in SCHEMA_DIR), whose references to the other schemas
of the folder are resolved there. Exit 0 when all are valid, 1 with one
line per invalid file, 3 when python3-jsonschema is not installed.
"""
import json
import os
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed")
    sys.exit(3)


def validator_for(schema_dir, name, schemas):
    schema = schemas[name]
    cls = jsonschema.validators.validator_for(schema)
    try:
        from referencing import Registry, Resource

        registry = Registry().with_resources(
            (key, Resource.from_contents(value)) for key, value in schemas.items())
        return cls(schema, registry=registry)
    except ImportError:
        resolver = jsonschema.RefResolver(base_uri="", referrer=schema, store=schemas)
        return cls(schema, resolver=resolver)


def main():
    schema_dir = sys.argv[1]
    schemas = {}
    for name in os.listdir(schema_dir):
        if name.endswith(".schema.json"):
            with open(os.path.join(schema_dir, name)) as f:
                schemas[name] = json.load(f)
    invalid = 0
    for pair in sys.argv[2:]:
        name, path = pair.split("=", 1)
        validator = validator_for(schema_dir, name, schemas)
        validator.check_schema(schemas[name])
        with open(path) as f:
            document = json.load(f)
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for error in errors[:3]:
            where = "/".join(str(p) for p in error.absolute_path)
            print(f"{path}: {name}: at /{where}: {error.message[:300]}")
        invalid += 1 if errors else 0
    sys.exit(1 if invalid else 0)


main()
