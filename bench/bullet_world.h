// The Bullet soft-body world the cloth benchmarks step against: default collision set-up, one
// thread, gravity of 10 down in the world and its soft-body information.
#pragma once

#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

struct BulletSoftWorld {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btSoftBodyWorldInfo& info = world.getWorldInfo();

    BulletSoftWorld() {
        world.setGravity(btVector3(0, -10, 0));
        info.m_gravity = btVector3(0, -10, 0);
        info.m_sparsesdf.Initialize();
    }
};
